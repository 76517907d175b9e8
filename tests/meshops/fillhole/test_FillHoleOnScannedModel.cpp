// Hole filling on the model meshed from five simulated shots of a real intraoral scan, each off
// by a hand-held scanner's pose error, filtered, matched and merged as the scan road does: the
// holes over the gaps between the shots are far under a large size limit, yet stay open because
// their borders have more points than the parallel filling takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "meshing/CQNLMeshing.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "registration/CQNLMultiMatching.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "scanmodules/CQNLScanSimulation.h"
#include "tests/support/ScanShotPoses.h"
#include "tests/support/TestSupport.h"

namespace {

// The largest hole asked to be closed, mm².
constexpr float kLimit = 500.0f;

// Gives the test the hole list.
class Probe : public CQNLFillHole {
public:
    using CQNLFillHole2::m_Holes;
};

} // namespace

TEST(FillHoleOnScannedModel, HolesUnderTheLimitStayOpenOnlyForTheirLongBorders)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &scan), 0);
    scan.BuildEdges();
    CQNLScanSimulation simulation;
    simulation.m_fWidth = 25.0f, simulation.m_fHeight = 20.0f;
    simulation.m_nXResolution = 250, simulation.m_nYResolution = 200;
    simulation.SetMesh({&scan});
    const float right[3] = {1, 0, 0}, up[3] = {0, -1, 0};
    std::vector<std::unique_ptr<CObjPtCloud>> filtered;
    int k = 0;
    for (const CQNLPt& aim : ArchAimPoints(scan, 5)) {
        CObjPtCloud shot;
        const float at[3] = {aim.x, aim.y, aim.z};
        ASSERT_EQ(simulation.CastRays(at, right, up, &shot), 0);
        MoveByPoseError(shot, k);
        auto out = std::make_unique<CObjPtCloud>();
        ASSERT_EQ(CQNLScanProcessing().FilterCloud(&shot, 0.15f, 500, -1, -1, 0.05f, -1, 0, 0.05f, 0.1f, out.get()), 0);
        filtered.push_back(std::move(out));
        ++k;
    }
    std::vector<CQNLObject*> objects;
    for (auto& c : filtered)
        objects.push_back(c.get());
    {
        CQNLMultiMatching matching;
        std::vector<float> T(12 * objects.size());
        float distance = 0;
        int pairs = 0;
        ASSERT_EQ(matching.UniversalMatching(objects, 10.0f, 3.5f, 500, 1, 10, false, false, T.data(), distance, pairs), 0);
        for (size_t i = 0; i < filtered.size(); ++i) {
            const float* t = &T[12 * i];
            for (CQNLPt& p : filtered[i]->m_Points) {
                const float x = p.x, y = p.y, z = p.z;
                p.x = t[0] * x + t[3] * y + t[6] * z + t[9];
                p.y = t[1] * x + t[4] * y + t[7] * z + t[10];
                p.z = t[2] * x + t[5] * y + t[8] * z + t[11];
            }
            filtered[i]->CalcBoundingBox();
        }
    }
    CObjPtCloud merged;
    ASSERT_EQ(CQNLScanProcessing().CylinderMerge(objects, &merged, 0.07f, 0.2f), 0);
    CObjPtCloud work;
    work = merged;
    work.CalcAvgPointDistance();
    CObjTriMesh meshed;
    ASSERT_EQ(CQNLMeshing().MeshCloud(&work, 4.0f * work.m_fAvgPointDistance, 2.0943952f, -1.0f, 0, &meshed, 0, 0), 0);
    // The gaps between the shots leave holes of tens of mm² whose borders run at the scans'
    // pitch: several hundred border points each.
    CObjTriMesh filled;
    ASSERT_EQ(CQNLFillHole().FillHoles(&meshed, &filled, true, kLimit, false), 0);
    Probe before, after;
    const int holesBefore = before.FindHoles(&meshed, kLimit, true);
    const int holesLeft = after.FindHoles(&filled, kLimit, true);
    EXPECT_LT(holesLeft, holesBefore) << "the filler closed holes";
    int longBorders = 0;
    for (int i = 0; i < holesLeft; ++i) {
        const CObjPtCloud* boundary = after.m_Holes[static_cast<size_t>(i)].m_pBoundary;
        const float area = after.m_Holes[static_cast<size_t>(i)].m_fSize;
        if (area < 1.0f)
            continue; // slivers the last clearing of single vertex connections opens
        // A real hole under the limit stays open only for its border count, not for a failing
        // patch: the patch builds.
        EXPECT_GE(boundary->GetNumPoints(), CQNLFillHole::kMaxParallelBoundaryPoints)
            << "a hole of " << area << " mm² with " << boundary->GetNumPoints() << " border points left open";
        CObjPtCloud copy(*boundary);
        CObjTriMesh patch;
        EXPECT_EQ(after.BuildPatch(&copy, &patch), 0);
        EXPECT_GT(patch.GetNumTriangles(), boundary->GetNumPoints());
        ++longBorders;
    }
    EXPECT_GT(longBorders, 0) << "gaps between the shots leave holes under the limit with long borders";
}
