// The casting finishing on a real scan: elements made from "upper_gap_16k" (a plate and two
// bars, a retention offset under the plate) merged into the final construction, exported as the
// casting STL, read back, and both pass the casting checks; the seam reduction of the merge on
// the union of two such elements.
#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/parts/QnlPiecesOfNoVolume.h"
#include "casting/finishing/CCastFinalize.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "meshops/intersection/CQNLBoole.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/casting/FinishingSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScanElements.h"

namespace {

class CastingFromScan : public FinishingSession {
protected:
    // Model and elements: the small framework of the finishing tests on the arch.
    bool BuildScene(const char* file = "upper_gap_16k.ply")
    {
        CObjTriMesh scan;
        std::vector<std::unique_ptr<CObjTriMesh>> elements;
        if (!ReadDentalScan(file, scan) || !MakeScanElements(scan, SmallScanFramework(), elements))
            return false;
        m_pModel = AddMesh(scan, "FixedModel", "Imported");
        for (size_t i = 0; i < elements.size(); ++i)
            AddMesh(*elements[i], elements[i]->GetName(), SmallScanFramework()[i].extra ? "Calculated" : "CastConst");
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

// On every scan the merge of the framework made from it and the casting exported from it hold
// no piece of no volume (the retention offset under the plate grazes it).
TEST_F(CastingFromScan, OnEveryScanNoPieceOfNoVolumeIsMergedOrExported)
{
    QNL_REQUIRE_SHARED_DATA();
    const auto noVolume = [](const CObjTriMesh& mesh) {
        CObjTriMesh copy(mesh);
        std::vector<CObjTriMesh*> split;
        CQNLMeshFunc().SplitIntoParts(&copy, split);
        int n = 0;
        for (CObjTriMesh* part : split) {
            n += QnlIsPieceOfNoVolume(*part);
            delete part;
        }
        return n;
    };
    for (const char* file : {"upper_gap_16k.ply", "upper_16k_b.ply", "upper_ios_100k.ply", "lower_full_16k.ply", "arch_12k.obj"}) {
        SCOPED_TRACE(file);
        TearDown();
        SetUp();
        ASSERT_TRUE(BuildScene(file));
        ASSERT_TRUE(Doc().OnCommand(33642));
        CObjTriMesh* final = Named("FinalConstruction");
        ASSERT_NE(final, nullptr) << (Messages().empty() ? "" : Messages().front());
        EXPECT_EQ(noVolume(*final), 0);
        const std::string path = (m_Folder / "casting.stl").string();
        HeadlessUI().m_FileDialogAnswers.push_back({path});
        HeadlessUI().m_Answers = {IDYES};
        Doc().OnCommand(33645);
        for (const std::string& text : Messages())
            EXPECT_EQ(text.find("0.0 mm3"), std::string::npos) << text;
        CObjTriMesh readBack;
        ASSERT_EQ(CQNLImportData(1).ReadSTL(path, &readBack), 0);
        EXPECT_EQ(noVolume(readBack), 0);
    }
}

// The seam reduction on the union of two elements made from the scan: away from the model the
// band along the seam is thinned within its tolerance and the result stays a clean casting; a
// model lying on the seam leaves the union as it was, bit for bit.
TEST(CastingSeams, SeamsOffTheModelAreThinnedAndSeamsOnItStay)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh scan;
    std::vector<std::unique_ptr<CObjTriMesh>> elements;
    ASSERT_TRUE(ReadDentalScan("upper_gap_16k.ply", scan));
    const std::vector<ScanElementPlan> plateAndBar(SmallScanFramework().begin(), SmallScanFramework().begin() + 2);
    ASSERT_TRUE(MakeScanElements(scan, plateAndBar, elements));
    CObjTriMesh united;
    CQNLBoole boole;
    boole.m_nTries = CCastFinalize::kMergeTries;
    ASSERT_EQ(boole.Union(elements[0].get(), elements[1].get(), &united), 0);
    CObjPtCloud seams;
    for (const CQNLPt& p : united.m_Points)
        if (p.state >= 0)
            seams.AddPoint(p);
    ASSERT_GT(seams.GetNumPoints(), 20);
    ASSERT_TRUE(CheckCastingMesh(&united).Passes());

    CObjTriMesh thinned(united);
    CCastFinalize().ReduceSeams(nullptr, &thinned, &seams);
    EXPECT_LT(thinned.GetNumTriangles(), united.GetNumTriangles());
    const CCastMeshCheckResult checks = CheckCastingMesh(&thinned);
    EXPECT_TRUE(checks.Passes()) << checks.openEdges << " " << checks.multiNeighbourEdges << " "
                                 << checks.singleVertexConnections << " " << checks.inconsistentNormals << " "
                                 << checks.selfIntersections;
    // Away from the seams the casting does not move; along them the smoothing rounds the
    // creases where the bar meets the plate by a fraction of their 0.5 mm thickness.
    seams.CalcBoundingBox();
    seams.BuildGrid(0.5f);
    CObjTriMesh away, along;
    for (const CQNLPt& p : united.m_Points)
        (seams.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 1.0f) ? along : away).AddPoint(p);
    ASSERT_GT(away.GetNumPoints(), united.GetNumPoints() / 3);
    EXPECT_LT(MaxDeviation(away, thinned), 1e-4f);
    EXPECT_LT(MaxDeviation(along, thinned), 0.25f);
    EXPECT_LT(MaxDeviation(thinned, united), 0.1f);

    CObjTriMesh onModel(united), model(united);
    CCastFinalize().ReduceSeams(&model, &onModel, &seams);
    EXPECT_TRUE(SameMesh(onModel, united));
}

// A band with an edge of three triangles is not re-meshed: -1 and the mesh as it was.
TEST(CastingSeams, BandWithAnEdgeOfThreeTrianglesIsLeftAlone)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    const int fin = AddTestPoint(sheet, 1.5f, 1.5f, 1.0f);
    const CQNLMeshTri inner = sheet.m_Triangles[8];
    AddTestTriangle(sheet, inner.v[0], inner.v[1], fin);
    for (CQNLPt& p : sheet.m_Points)
        p.state = -1;
    sheet.m_Points[static_cast<size_t>(inner.v[0])].state = 1;
    ASSERT_EQ(CountEdges(sheet).nonManifold, 1);
    const CObjTriMesh before(sheet);
    EXPECT_EQ(CCastFinalize().ReduceIntersectionArea(&sheet), -1);
    EXPECT_TRUE(SameMesh(sheet, before));
}
