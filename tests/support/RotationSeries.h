#pragma once
// A turntable scan series built in code: a simulated rotation-scanner calibration (a tilted
// axis through a known point, a displacement direction and a camera displacement h) fills the
// module's calibration record, and the scan simulation shoots a mesh from a fixed camera with
// the model turned to each angle. Each shot's points are moved by -h d, as the scanner reports
// them, and its scan id is the angle in degrees.

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanSimulation.h"
#include "scanmodules/dravin/CDravinRotCalibration.h"
#include "scanmodules/dravin/CDravinRotScanning.h"

namespace rotation_series {

// The simulated device: the turntable axis runs along (sin 10 deg, 0, cos 10 deg) through
// axisPoint; d = A^T v with A a turn about z so that d is not an axis direction.
class SimulatedTurntable : public CDravinCalibrationSource {
public:
    explicit SimulatedTurntable(const float* axisPoint)
    {
        const float a = 10.0f * 3.1415927f / 180.0f;
        // C maps the axis frame (z = turntable axis) into scan coordinates: a turn about y.
        const float C[9] = {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
        for (int k = 0; k < 9; ++k)
            m_Record.C[k] = C[k];
        for (int k = 0; k < 3; ++k)
            m_Record.c[k] = axisPoint[k];
        const float b = 30.0f * 3.1415927f / 180.0f;
        const float A[9] = {std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b), 0, 0, 0, 1};
        for (int k = 0; k < 9; ++k)
            m_Record.A[k] = A[k];
        m_Record.v[0] = 0.2f, m_Record.v[1] = 0.1f, m_Record.v[2] = 0.97f;
        SetQnlDravinCalibrationSource(this);
    }
    ~SimulatedTurntable() override
    {
        SetQnlDravinCalibrationSource(nullptr);
        *GetRotScanStaticCell() = CDravinRotCalibration{};
    }
    int FillCalibration(CDravinRotCalibration& record) override
    {
        record = m_Record;
        return 0;
    }
    // d = A^T v.
    void Direction(float* d) const { QnlDravinDisplacementDirection(m_Record, d); }

    CDravinRotCalibration m_Record{};
};

// The shots of the mesh at the angles (degrees) with camera displacement h, the calibration
// already loaded into the record. The camera looks down at 45 degrees onto the box centre
// through an image plane of 90 x 67.5 mm with the resolution given.
inline std::vector<CObjPtCloud*> Shoot(CObjTriMesh& mesh, const std::vector<int>& angles, float h, int xResolution = 240,
                                       int yResolution = 180)
{
    mesh.CalcBoundingBox();
    float box[6];
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
    const float s = std::sqrt(0.5f);
    // x across, y up the slope; the camera stands on the side of x cross y = (0, -s, s).
    const float xAxis[3] = {1, 0, 0}, yAxis[3] = {0, s, s};
    const float origin[3] = {centre[0], centre[1] - 50.0f * s, centre[2] + 50.0f * s};
    float d[3];
    QnlDravinDisplacementDirection(*GetRotScanStaticCell(), d);
    CDravinRotScanning scanning;
    std::vector<CObjPtCloud*> shots;
    for (int angle : angles) {
        // The model turned by -angle stands on the table when the camera shoots at angle.
        float R[9], t[3];
        scanning.GetScanTransform(-CDravinRotScanning::AngleOf(angle), R, t);
        CObjTriMesh turned;
        turned = mesh;
        for (CQNLPt& p : turned.m_Points) {
            const float x = p.x, y = p.y, z = p.z;
            p.x = R[0] * x + R[1] * y + R[2] * z + t[0];
            p.y = R[3] * x + R[4] * y + R[5] * z + t[1];
            p.z = R[6] * x + R[7] * y + R[8] * z + t[2];
        }
        turned.CalcBoundingBox();
        CQNLScanSimulation scanner;
        scanner.SetMesh({&turned});
        scanner.m_fWidth = 90.0f;
        scanner.m_fHeight = 67.5f;
        scanner.m_nXResolution = xResolution;
        scanner.m_nYResolution = yResolution;
        scanner.m_fMaxDepth = 120.0f;
        auto* shot = new CObjPtCloud;
        scanner.CastRays(origin, xAxis, yAxis, shot);
        for (CQNLPt& p : shot->m_Points) {
            p.x -= h * d[0], p.y -= h * d[1], p.z -= h * d[2];
            p.nx = p.ny = p.nz = 0.0f;
            p.state = 0;
        }
        shot->m_nScanId = angle;
        shot->SetName("Rot " + std::to_string(angle));
        shot->CalcBoundingBox();
        shots.push_back(shot);
    }
    return shots;
}

// 0, 30, ..., 330 degrees.
inline std::vector<int> EveryThirtyDegrees()
{
    std::vector<int> angles;
    for (int a = 0; a < 360; a += 30)
        angles.push_back(a);
    return angles;
}

} // namespace rotation_series
