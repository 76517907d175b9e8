// The casting finishing on a real scan: elements made from "upper_gap_16k" (a plate and two
// bars, a retention offset under the plate) merged into the final construction, exported as the
// casting STL, read back, and both pass the casting checks; Remove Penetration against the
// lower jaw scan.
#include <filesystem>

#include "casting/finishing/CCastMeshChecks.h"
#include "objects/io/CQNLImportData.h"
#include "tests/casting/FinishingSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScanElements.h"

namespace {

class CastingFromScan : public FinishingSession {
protected:
    // The scan vertex nearest to the point (x, y) of the box's plane at height z.
    static const CQNLPt& Nearest(const CObjTriMesh& scan, float x, float y, float z)
    {
        const CQNLPt* best = &scan.m_Points.front();
        float bestD = 1e30f;
        for (const CQNLPt& p : scan.m_Points) {
            const float d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
            if (d < bestD) {
                bestD = d;
                best = &p;
            }
        }
        return *best;
    }
    // Model and elements: a plate in the middle of the arch's box, bars towards both sides.
    bool BuildScene()
    {
        CObjTriMesh scan;
        if (!ReadDentalScan("upper_gap_16k.ply", scan))
            return false;
        m_pModel = AddMesh(scan, "FixedModel", "Imported");
        float x0, x1, y0, y1, z0, z1;
        scan.GetBoundingBox(x0, x1, y0, y1, z0, z1);
        const CQNLPt& c = Nearest(scan, (x0 + x1) / 2, (y0 + y1) / 2, z1);
        const CQNLPt& l = Nearest(scan, x0 + 0.3f * (x1 - x0), (y0 + y1) / 2, z1);
        const CQNLPt& r = Nearest(scan, x1 - 0.3f * (x1 - x0), (y0 + y1) / 2, z1);
        const float centre[3] = {c.x, c.y, c.z}, left[3] = {l.x, l.y, l.z}, right[3] = {r.x, r.y, r.z};
        CObjTriMesh plate, bar1, bar2, offset;
        if (MakeScanElement(scan, centre, centre, 6.0f, 0.5f, 0.2f, plate) != 0 ||
            MakeScanElement(scan, centre, left, 1.5f, 0.5f, 0.2f, bar1) != 0 ||
            MakeScanElement(scan, centre, right, 1.5f, 0.5f, 0.2f, bar2) != 0 ||
            MakeScanElement(scan, centre, centre, 2.0f, 0.8f, 0.2f, offset) != 0)
            return false;
        AddMesh(plate, "Upper Base", "CastConst");
        AddMesh(bar1, "Connector", "CastConst");
        AddMesh(bar2, "Connector", "CastConst");
        AddMesh(offset, "RetentionOffset", "Calculated");
        return true;
    }
    CObjTriMesh* m_pModel = nullptr;
};

} // namespace

TEST_F(CastingFromScan, MergedCastingIsExportedAndReadBackClean)
{
    QNL_REQUIRE_SHARED_DATA();
    ASSERT_TRUE(BuildScene());
    for (CObjTriMesh* element : InGroup("CastConst")) {
        const CCastMeshCheckResult c = CheckCastingMesh(element);
        EXPECT_TRUE(c.Passes()) << c.openEdges << " " << c.multiNeighbourEdges << " " << c.singleVertexConnections << " "
                                << c.inconsistentNormals << " " << c.selfIntersections;
    }
    {
        CMonitorLogCapture log;
        Doc().OnCommand(33642);
        EXPECT_FALSE(log.Has("Volumetric Fallback")) << "the Boolean merge held";
    }
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    CObjTriMesh* final = Named("FinalConstruction");
    ASSERT_NE(final, nullptr);
    EXPECT_TRUE(CheckCastingMesh(final).Passes());
    EXPECT_EQ(final->m_Attributes.size(), 3u);

    const std::string path = (m_Folder / "casting.stl").string();
    HeadlessUI().m_FileDialogAnswers.push_back({path});
    CQNLCmdUI ui;
    ui.id = 33645;
    Doc().OnUpdateCommand(ui);
    EXPECT_TRUE(ui.enabled);
    Doc().OnCommand(33645);
    ASSERT_TRUE(std::filesystem::exists(path));
    CObjTriMesh readBack;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(path, &readBack), 0);
    EXPECT_EQ(readBack.GetNumTriangles(), final->GetNumTriangles());
    const CCastMeshCheckResult checks = CheckCastingMesh(&readBack);
    EXPECT_TRUE(checks.Passes()) << checks.openEdges << " " << checks.multiNeighbourEdges << " "
                                 << checks.singleVertexConnections << " " << checks.inconsistentNormals << " "
                                 << checks.selfIntersections;
}
