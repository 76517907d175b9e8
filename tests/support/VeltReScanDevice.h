#pragma once
// A simulated Velt scanner for the re-scan tool: the object is a real scan standing on the
// table, and the scanner, placed at a tilt (its real elevation) and a rotation, shoots a grid
// scan of it with the scan simulation and writes "tilt_TT_rot_RRR.3d" into the data folder, the
// file's header holding the camera's true pose. The tool reads the file when the user adds the
// scan taken at its proposal.

#include <cmath>
#include <filesystem>
#include <string>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "scanmodules/velt/VeltOptions.h"
#include "platform/StrFormat.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VeltScanSeries.h"

namespace velt_rescan {

// upper_ios_100k.stl turned over (teeth up, as the stone model stands in the scanner) with its
// lowest point on z = 0; false when the scan is absent or unreadable.
inline bool LoadStandingModel(CObjTriMesh& model)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file) || CQNLImportData(1).ReadSTL(file, &model) != 0)
        return false;
    float zmin = 0.0f;
    for (size_t i = 0; i < model.m_Points.size(); ++i) {
        CQNLPt& p = model.m_Points[i];
        p.y = -p.y, p.z = -p.z;
        p.ny = -p.ny, p.nz = -p.nz;
        zmin = i == 0 ? p.z : std::min(zmin, p.z);
    }
    for (CQNLPt& p : model.m_Points)
        p.z -= zmin;
    model.DropDerivedData();
    model.CalcNormals();
    model.CalcBoundingBox();
    return true;
}

// The options dialog's defaults for the planning, a scan cylinder that holds the whole model
// and holes counted from 5 mm above the table (the standing model is 19 mm high).
inline void SetReScanOptions(VeltOptions& o)
{
    o.Borderfilter = 5;
    o.CylBottom = -1000.0f;
    o.CylRad = 1000.0f;
    o.MinTilt = 10;
    o.MaxTilt = 65;
    o.DeltaTilt = 5;
    o.DeltaRot = 5;
    o.HoleSize = 10.0f;
    o.HoleHeight = 5.0f;
    o.HitAngle = 45;
}

class CSimulatedVeltScanner {
public:
    CSimulatedVeltScanner(CObjTriMesh& object, std::filesystem::path folder, int xResolution = 300,
                          int yResolution = 225)
        : m_Folder(std::move(folder))
    {
        velt_series::SetUpSeriesCamera(m_Scanner, object, xResolution, yResolution);
        velt_series::BoxCentre(object, m_Centre);
    }

    // The file of the position in the data folder.
    std::filesystem::path FileOf(int tilt, int rotation) const
    {
        return m_Folder / StrFormat("tilt_%02d_rot_%03d.3d", tilt, rotation);
    }

    // Shoots from the position and writes the scan under the name of (tilt, rotation); the
    // scanner may stand tiltError degrees higher than the name says. The shot is kept.
    std::filesystem::path Shoot(int tilt, int rotation, int tiltError = 0)
    {
        const double t = (tilt + tiltError) * M_PI / 180.0, r = rotation * M_PI / 180.0;
        const float d[3] = {static_cast<float>(std::cos(t) * std::cos(r)), static_cast<float>(-std::cos(t) * std::sin(r)),
                            static_cast<float>(std::sin(t))};
        m_LastShot = velt_series::ShootAlong(m_Scanner, m_Centre, d, tilt + tiltError, rotation);
        const std::filesystem::path path = FileOf(tilt, rotation);
        velt_series::WriteShot(path.string(), m_LastShot, m_LastShot.pose);
        return path;
    }

    // The last shot's points in the common frame.
    CObjPtCloud LastShotPlaced() const
    {
        CObjPtCloud placed;
        for (const CQNLPt& p : m_LastShot.local.m_Points) {
            CQNLPt q = p;
            m_LastShot.pose.Apply(&p.x, &q.x);
            placed.AddPoint(q);
        }
        placed.CalcBoundingBox();
        return placed;
    }

private:
    std::filesystem::path m_Folder;
    CQNLScanSimulation m_Scanner;
    float m_Centre[3] = {0, 0, 0};
    velt_series::Shot m_LastShot;
};

} // namespace velt_rescan
