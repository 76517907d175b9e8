#pragma once
// Grid scans of the real upper scan for the jaw-alignment commands: range images cast from
// known views written as ".dat" files into a test data folder, read back by the grid-scan
// reader as the scanner would deliver them, and added to the document under the file's name.

#include <algorithm>
#include <cmath>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/support/RangeImage.h"

class JawAlignFixture : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        m_Folder = TestTempDir(std::string("jaw-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        App().m_DataPath = m_Folder.string();
        App().m_fScannerResolution = kSpacing;
    }

    // The upper scan, read once per test.
    CObjTriMesh& Jaw()
    {
        if (m_Jaw.GetNumPoints() == 0)
            EXPECT_TRUE(ReadDentalScan("upper_ios_100k.stl", m_Jaw));
        return m_Jaw;
    }

    // The molar view of the upper scan turned by degrees about the axis through its centre
    // (the view's column axis when across, else its row axis).
    CRangeView TurnedMolarView(float degrees, bool across)
    {
        CRangeView view = UpperMolarView(Jaw(), kSpacing);
        const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        float* axis = across ? view.column : view.row;
        float* other = across ? view.row : view.column;
        // The turn is about the middle ray's point level with the jaw's box centre.
        float centre[3], box[6];
        Jaw().GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        float along = 0;
        for (int k = 0; k < 3; ++k) {
            centre[k] = view.origin[k] + kSpacing * (view.columns / 2 * view.column[k] + view.rows / 2 * view.row[k]);
            along += ((box[2 * k] + box[2 * k + 1]) / 2 - centre[k]) * view.direction[k];
        }
        for (int k = 0; k < 3; ++k)
            centre[k] += along * view.direction[k];
        // Rodrigues turn of the direction and the other in-plane axis about axis.
        auto turn = [&](float* v) {
            const float d = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
            const float x[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                                axis[0] * v[1] - axis[1] * v[0]};
            for (int k = 0; k < 3; ++k)
                v[k] = v[k] * c + x[k] * s + axis[k] * d * (1 - c);
        };
        float offset[3];
        for (int k = 0; k < 3; ++k)
            offset[k] = view.origin[k] - centre[k];
        turn(view.direction);
        turn(other);
        turn(offset);
        for (int k = 0; k < 3; ++k)
            view.origin[k] = centre[k] + offset[k];
        return view;
    }

    // Casts the view, writes "<name>.dat" and reads it back as the scanner's grid cloud, added
    // to the document under the name.
    CObjPtCloud* AddGridScan(const std::string& name, const CRangeView& view)
    {
        CObjPtCloud hits;
        std::vector<float> depths;
        CastRangeImage(Jaw(), view, hits, &depths);
        const std::string path = (m_Folder / (name + ".dat")).string();
        std::ofstream(path) << ScanFileText(view, depths);
        auto* cloud = new CObjPtCloud;
        EXPECT_EQ(CQNLImportData(1).ReadGridScanFile(path, cloud, nullptr), 0);
        cloud->SetName(name);
        Doc().AddObject(nullptr, cloud, 0);
        m_Views[name] = view;
        m_Depths[name] = depths;
        return cloud;
    }

    // How far the mesh's vertices lie from the pixels of the scan they were made from (vertex
    // state: row / skip << 16 | column / skip), in world coordinates: the largest offset across
    // the rays and the median offset along them (the depth the filter smooths).
    void PixelErrors(const CObjTriMesh& mesh, const std::string& name, int skip, double& across, double& depth)
    {
        const CRangeView& v = m_Views[name];
        const std::vector<float>& depths = m_Depths[name];
        std::vector<double> along;
        across = 0;
        for (const CQNLPt& p : mesh.m_Points) {
            const int r = (p.state >> 16) * skip, c = (p.state & 0xFFFF) * skip;
            const float cast = depths[static_cast<size_t>(r) * v.columns + c];
            if (cast == 0.0f)
                continue;
            const float q[3] = {p.x, p.y, p.z};
            double e[3] = {0, 0, 0}, d = 0;
            for (int k = 0; k < 3; ++k) {
                const double at = v.origin[k] + kSpacing * (c * v.column[k] + r * v.row[k]) + cast * v.direction[k];
                e[k] = q[k] - at;
                d += e[k] * v.direction[k];
            }
            for (int k = 0; k < 3; ++k)
                across = std::max(across, std::fabs(e[k] - d * v.direction[k]));
            along.push_back(std::fabs(d));
        }
        if (along.empty()) {
            depth = across = 1e9;
            return;
        }
        std::nth_element(along.begin(), along.begin() + along.size() / 2, along.end());
        depth = along[along.size() / 2];
    }

    std::vector<CObjTriMesh*> MeshesIn(const std::string& group) { return InGroup(group); }

    static constexpr float kSpacing = 0.1f;
    std::filesystem::path m_Folder;
    CObjTriMesh m_Jaw;
    std::map<std::string, CRangeView> m_Views;
    std::map<std::string, std::vector<float>> m_Depths;
};
