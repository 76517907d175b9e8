// The library tooth, imported geometry and retention dialogs on the real scan (teeth down, seen
// from below): the first placement by a pick, drags and wheel bound to the adjustment axis, the
// retention's depth, tilt limit and slide, OK with the wall and the model subtracted, a failed
// difference, Edit Element and a missing library entry. The library archive is written by the
// test with parts of its own (ellipsoid teeth, a round-ended cylinder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/archive/CCastIO.h"
#include "casting/commands/crowns/CCastImportGeometryDlg.h"
#include "casting/commands/crowns/CCastLibToothDlg.h"
#include "casting/commands/construction/CCastRetentionDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "core/model/CQNLConstructionRecord.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/QnlPaths.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/casting/BrokenLibraryArchive.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/support/BaseDownScan.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshVolume.h"

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The extent of the mesh along the unit direction.
float Extent(const CObjTriMesh& mesh, const float* d)
{
    float lo = 1e30f, hi = -1e30f;
    for (const CQNLPt& p : mesh.m_Points) {
        const float at[3] = {p.x, p.y, p.z};
        lo = std::min(lo, Dot(at, d)), hi = std::max(hi, Dot(at, d));
    }
    return hi - lo;
}

class LibraryPartDialogs : public ConstructionSession {
protected:
    void SetUp() override
    {
        ConstructionSession::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Folder = TestTempDir("library-parts-" + name);
        SetQnlProgramFolder(m_Folder);
        CObjTriMesh incisor, molar, cylinder;
        MakeLibraryTooth(incisor, 3.5f, 3.0f, 4.5f);
        MakeLibraryTooth(molar, 5.0f, 4.5f, 3.5f);
        const float a[3] = {0, 0, 0}, b[3] = {0, 0, 6};
        CQNLMeshFunc().MakeTubeMesh(a, b, 1.0f, &cylinder);
        ASSERT_TRUE(WriteLibraryArchive(m_Folder, CCastIO::kDefaultLibraryPassword,
                                        {{"A6-T2S-11-V01.lit", LitRecord(incisor)},
                                         {"A6-U23E-47-V01.lit", LitRecord(molar)},
                                         {"Mero_RetCyl.ois", CCastLibraryArchiveWriter::EncodePart(cylinder, false)}}));
        m_nIncisorPoints = incisor.GetNumPoints();
        m_nMolarPoints = molar.GetNumPoints();
        App().m_nStoreDimensions = 0;
        App().m_fAlignFactor = 0.5f;
    }
    void TearDown() override
    {
        SetQnlProgramFolder({});
        ConstructionSession::TearDown();
    }

    // A pick on the model: the triangle at the model's lowest point (a cusp tip) and its centre.
    int CuspTriangle(float* hit)
    {
        int lowest = 0;
        for (int i = 0; i < m_pModel->GetNumPoints(); ++i)
            if (m_pModel->m_Points[static_cast<size_t>(i)].z < m_pModel->m_Points[static_cast<size_t>(lowest)].z)
                lowest = i;
        return TriangleAround(lowest, hit);
    }
    int TriangleAround(int vertex, float* hit)
    {
        for (int t = 0; t < m_pModel->GetNumTriangles(); ++t) {
            const CQNLMeshTri& tri = m_pModel->m_Triangles[static_cast<size_t>(t)];
            if (tri.v[0] != vertex && tri.v[1] != vertex && tri.v[2] != vertex)
                continue;
            for (int k = 0; k < 3; ++k)
                hit[k] = 0;
            for (int v : tri.v) {
                const CQNLPt& p = m_pModel->m_Points[static_cast<size_t>(v)];
                hit[0] += p.x / 3, hit[1] += p.y / 3, hit[2] += p.z / 3;
            }
            return t;
        }
        return -1;
    }
    // The vertex over the middle of the tooth of most vertices (by its label colour; the gum is
    // white): the top of a molar, seen from above; -1 without teeth.
    int MiddleOfLargestTooth() const
    {
        std::map<int, std::vector<int>> teeth;
        for (int i = 0; i < m_pModel->GetNumPoints(); ++i)
            if (m_pModel->m_Points[static_cast<size_t>(i)].colour != 0xFFFFFF)
                teeth[m_pModel->m_Points[static_cast<size_t>(i)].colour].push_back(i);
        const std::vector<int>* largest = nullptr;
        for (const auto& [colour, vertices] : teeth)
            if (!largest || vertices.size() > largest->size())
                largest = &vertices;
        if (!largest)
            return -1;
        double cx = 0, cy = 0;
        for (int v : *largest)
            cx += m_pModel->m_Points[static_cast<size_t>(v)].x, cy += m_pModel->m_Points[static_cast<size_t>(v)].y;
        cx /= static_cast<double>(largest->size()), cy /= static_cast<double>(largest->size());
        int best = -1;
        double bestD = 1e30;
        for (int v : *largest) {
            const CQNLPt& p = m_pModel->m_Points[static_cast<size_t>(v)];
            const double d = (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
            if (d < bestD)
                bestD = d, best = v;
        }
        return best;
    }
    template <class Dlg>
    Dlg* Open(int command)
    {
        EXPECT_TRUE(Doc().OnCommand(command));
        return OpenDialog<Dlg>();
    }
    // The part moved by v (the frame's free move with the align factor taken out).
    static void Shift(CCastLibraryPartDlg& dlg, float vx, float vy, float vz)
    {
        const float p0[3] = {0, 0, 0}, p1[3] = {vx / dlg.m_Frame.m_fAlignFactor, vy / dlg.m_Frame.m_fAlignFactor,
                                              vz / dlg.m_Frame.m_fAlignFactor};
        dlg.m_Frame.MoveFree(*dlg.m_pElement, p0, p1);
        dlg.m_pElement->CalcBoundingBox();
    }

    std::filesystem::path m_Folder;
    int m_nIncisorPoints = 0, m_nMolarPoints = 0;
};

} // namespace

TEST_F(LibraryPartDialogs, ToothChosenBeforeThePickIsPlacedBelowItAndReplacedInPlace)
{
    QNL_REQUIRE_SCANS(false);
    auto* dlg = Open<CCastLibToothDlg>(33641);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PART_THICKNESS), "0.500");
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PART_THICKNESS));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(dlg->GetCheckedRadioButton(IDC_PART_AXIS_X, IDC_PART_FREE), IDC_PART_FREE);
    EXPECT_EQ(View().GetInteractionState(), 2) << "picking from the start";
    // Item 27 ("47") before the pick only stores the index.
    ASSERT_TRUE(dlg->UserSelect(IDC_PART_ITEM, 27));
    EXPECT_EQ(dlg->m_nTooth, 27);
    EXPECT_EQ(dlg->m_pElement, nullptr);

    float hit[3];
    const int triangle = CuspTriangle(hit);
    dlg->OnPick(m_pModel, 0, triangle, hit, MK_SHIFT);
    ASSERT_NE(dlg->m_pElement, nullptr);
    CObjTriMesh& tooth = *dlg->m_pElement;
    EXPECT_EQ(tooth.GetNumPoints(), m_nMolarPoints) << "the first pick loads tooth 47";
    EXPECT_EQ(tooth.GetName(), "Library Tooth");
    EXPECT_EQ(tooth.GetGroupName(), "CastConstIP");
    EXPECT_FLOAT_EQ(tooth.m_fTransparency, 0.1f);
    EXPECT_EQ(View().GetInteractionState(), 5);
    EXPECT_EQ(App().m_nOcclusionPlot, 2);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    // Unrotated, its top 3 mm below the pick, centred under it.
    float b[6], c[3];
    tooth.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[5], hit[2] - 3.0f, 1e-3f);
    EXPECT_NEAR(b[1] - b[0], 10.0f, 0.05f);
    EXPECT_NEAR(b[3] - b[2], 9.0f, 0.05f);
    tooth.GetCenter(c);
    EXPECT_NEAR(c[0], hit[0], 1e-3f);
    EXPECT_NEAR(c[1], hit[1], 1e-3f);
    // A second pick does nothing.
    const float elsewhere[3] = {hit[0] + 5, hit[1], hit[2]};
    dlg->OnPick(m_pModel, 0, triangle, const_cast<float*>(elsewhere), MK_SHIFT);
    EXPECT_NEAR(dlg->m_Frame.m_Pick[0], hit[0], 1e-6f);

    // Turned, then tooth 11: the new tooth's centre on the old origin, with the turn.
    dlg->CheckRadioButton(IDC_PART_AXIS_X, IDC_PART_FREE, IDC_PART_AXIS_Z);
    dlg->OnDrag(200, 100, 0);
    dlg->OnDrag(200, 160, 0);
    dlg->OnDragEnd(200, 160);
    const float origin[3] = {dlg->m_Frame.m_Origin[0], dlg->m_Frame.m_Origin[1], dlg->m_Frame.m_Origin[2]};
    const float x[3] = {dlg->m_Frame.m_X[0], dlg->m_Frame.m_X[1], dlg->m_Frame.m_X[2]};
    EXPECT_LT(x[0], 0.999f) << "the drag turned the tooth about its Z axis";
    ASSERT_TRUE(dlg->UserSelect(IDC_PART_ITEM, 0));
    EXPECT_EQ(tooth.GetNumPoints(), m_nIncisorPoints);
    tooth.GetCenter(c);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(c[k], origin[k], 1e-3f);
        EXPECT_FLOAT_EQ(dlg->m_Frame.m_X[k], x[k]);
    }
    EXPECT_NEAR(Extent(tooth, x), 7.0f, 0.05f) << "the incisor's own width along the turned X axis";
    dlg->UserClick(IDCANCEL);
    EXPECT_TRUE(Group("CastConstIP").empty());
}

TEST_F(LibraryPartDialogs, DragsMovesAndWheelFollowTheAdjustmentAxis)
{
    QNL_REQUIRE_SCANS(false);
    auto* dlg = Open<CCastLibToothDlg>(33641);
    ASSERT_NE(dlg, nullptr);
    float hit[3];
    dlg->OnPick(m_pModel, 0, CuspTriangle(hit), hit, MK_SHIFT);
    ASSERT_NE(dlg->m_pElement, nullptr);
    CObjTriMesh& tooth = *dlg->m_pElement;
    CCastPartFrame& f = dlg->m_Frame;
    dlg->CheckRadioButton(IDC_PART_AXIS_X, IDC_PART_FREE, IDC_PART_AXIS_X);

    // Left drag about X: X and the origin stay; a move at the same position changes nothing.
    const CCastPartFrame before = f;
    dlg->OnDrag(200, 200, 0);
    dlg->OnDrag(200, 200, 0);
    EXPECT_EQ(std::memcmp(f.m_Y, before.m_Y, sizeof f.m_Y), 0);
    dlg->OnDrag(200, 240, 0);
    dlg->OnDragEnd(200, 240);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(f.m_X[k], before.m_X[k], 1e-5f);
        EXPECT_NEAR(f.m_Origin[k], before.m_Origin[k], 1e-4f);
    }
    EXPECT_LT(Dot(f.m_Y, before.m_Y), 0.99f) << "the tooth turned about X";

    // Right drag with X: the origin moves along X only.
    dlg->OnRightDrag(100, 100, MK_RBUTTON);
    dlg->OnRightDrag(160, 140, MK_RBUTTON);
    dlg->OnTransformEnd(160, 140);
    float moved[3] = {f.m_Origin[0] - before.m_Origin[0], f.m_Origin[1] - before.m_Origin[1],
                      f.m_Origin[2] - before.m_Origin[2]};
    const float length = std::sqrt(Dot(moved, moved));
    EXPECT_GT(length, 0.5f);
    EXPECT_NEAR(std::fabs(Dot(moved, f.m_X)), length, 1e-3f);

    // The wheel with X stretches x only and keeps the normals true to the surface; with SHIFT
    // or a button held it is left to the camera.
    const float wx = Extent(tooth, f.m_X), wy = Extent(tooth, f.m_Y), wz = Extent(tooth, f.m_Z);
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    EXPECT_NEAR(Extent(tooth, f.m_X), wx * 1.025f, 1e-3f);
    EXPECT_NEAR(Extent(tooth, f.m_Y), wy, 1e-3f);
    EXPECT_NEAR(Extent(tooth, f.m_Z), wz, 1e-3f);
    CObjTriMesh fresh(tooth);
    fresh.CalcNormals();
    for (size_t t = 0; t < fresh.m_Triangles.size(); t += 97)
        EXPECT_NEAR(fresh.m_Triangles[t].nx, tooth.m_Triangles[t].nx, 1e-4f);
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0), 0);
    EXPECT_EQ(dlg->OnMouseWheel(MK_LBUTTON, 120, 0, 0), 0);
    EXPECT_NEAR(Extent(tooth, f.m_X), wx * 1.025f, 1e-3f);
    // "Free": one notch down scales by 0.975 about the origin, which stays.
    dlg->CheckRadioButton(IDC_PART_AXIS_X, IDC_PART_FREE, IDC_PART_FREE);
    const float origin[3] = {f.m_Origin[0], f.m_Origin[1], f.m_Origin[2]};
    EXPECT_EQ(dlg->OnMouseWheel(0, -120, 0, 0), 1);
    EXPECT_NEAR(Extent(tooth, f.m_Y), wy * 0.975f, 1e-3f);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(f.m_Origin[k], origin[k]);
    // The same notch turned over the dialog window acts as over the view.
    EXPECT_TRUE(dlg->UserWheel(0, -120, 0, 0));
    EXPECT_NEAR(Extent(tooth, f.m_Y), wy * 0.975f * 0.975f, 1e-3f);
    dlg->UserClick(IDCANCEL);
}

TEST_F(LibraryPartDialogs, OkBuildsTheWallAndEditElementReopensTheTooth)
{
    QNL_REQUIRE_SCANS(false);
    auto* dlg = Open<CCastLibToothDlg>(33641);
    ASSERT_NE(dlg, nullptr);
    float hit[3];
    dlg->OnPick(m_pModel, 0, CuspTriangle(hit), hit, MK_SHIFT);
    ASSERT_NE(dlg->m_pElement, nullptr);
    CObjTriMesh* element = dlg->m_pElement;
    // Pushed 4 mm into the cusp it is hollowed to 0.7 mm and the model is subtracted.
    dlg->UserSetText(IDC_PART_THICKNESS, "0.700");
    App().m_fDefLibToothThickness = 0.3f;
    Shift(*dlg, 0, 0, 4);
    const CObjTriMesh placed(*element);
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_EQ(element->GetColor(), 0x4A9543);
    EXPECT_FLOAT_EQ(App().m_fDefLibToothThickness, 0.7f);
    const CCastMeshCheckResult checks = CheckCastingMesh(element);
    EXPECT_EQ(checks.openEdges + checks.multiNeighbourEdges + checks.singleVertexConnections, 0);
    EXPECT_FALSE(checks.empty);
    EXPECT_LT(EnclosedVolume(*element), 0.6 * EnclosedVolume(placed)) << "a wall, not a solid tooth";
    int library = -1, tooth = -1, solid = -1;
    float thickness = 0, axes[9];
    CObjTriMesh stored;
    ASSERT_EQ(element->m_ConstructionRecord.GetLibraryTooth(&library, &tooth, &solid, &thickness, axes, axes + 3,
                                                            axes + 6, &stored),
              0);
    EXPECT_EQ(tooth, 0);
    EXPECT_EQ(solid, 0);
    EXPECT_FLOAT_EQ(thickness, 0.7f);
    EXPECT_EQ(stored.GetNumTriangles(), placed.GetNumTriangles());

    // Edit Element: the stored values, the placed tooth as preview; Cancel brings the element back.
    const int id = element->GetId();
    Doc().EditConstructionElement(element);
    auto* edit = OpenDialog<CCastLibToothDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDlgItemText(IDC_PART_THICKNESS), "0.700");
    EXPECT_EQ(edit->GetCurSel(IDC_PART_ITEM), 0);
    ASSERT_NE(edit->m_pElement, nullptr);
    EXPECT_EQ(edit->m_pElement->GetNumTriangles(), placed.GetNumTriangles());
    EXPECT_TRUE(edit->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(edit->OnMouseWheel(0, 120, 0, 0), 1) << "the reopened tooth scales at once";
    edit->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_Objects.FindById(id), element);

    // A record its reader refuses opens nothing, with a message.
    element->m_ConstructionRecord.m_Data.resize(element->m_ConstructionRecord.m_Data.size() - 3);
    Doc().EditConstructionElement(element);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
}

// The model turned base down (teeth up, as after the insertion direction), the tooth picked on
// the middle of its largest tooth: the first placement puts it below the pick, inside the model. The hint says
// to move it out and OK refuses it with the same words, the dialog staying as it was; raised
// until it sits 1 mm deep on the pick it finishes into one closed element; far off the model, where no
// triangle of the model is near it, it stays whole.
TEST_F(LibraryPartDialogs, ToothPlacedInsideTheModelIsRefusedUntilMovedOut)
{
    QNL_REQUIRE_SCANS(false);
    ASSERT_TRUE(TurnBaseDown(*m_pModel));
    const int top = MiddleOfLargestTooth();
    ASSERT_GE(top, 0);
    {
        auto* dlg = Open<CCastLibToothDlg>(33641);
        ASSERT_NE(dlg, nullptr);
        float hit[3];
        dlg->OnPick(m_pModel, 0, TriangleAround(top, hit), hit, MK_SHIFT);
        ASSERT_NE(dlg->m_pElement, nullptr);
        CObjTriMesh* element = dlg->m_pElement;
        EXPECT_TRUE(dlg->m_bBuried);
        EXPECT_NE(HeadlessUI().m_StatusText[1].find("inside the model"), std::string::npos) << HeadlessUI().m_StatusText[1];
        EXPECT_NE(HeadlessUI().m_StatusText[1].find("move it out"), std::string::npos);
        const int placedTriangles = element->GetNumTriangles();
        App().m_fDefLibToothThickness = 0.3f;
        dlg->UserSetText(IDC_PART_THICKNESS, "0.700");
        dlg->UserClick(IDOK);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        EXPECT_NE(HeadlessUI().m_Messages.front().find("The tooth lies inside the model"), std::string::npos)
            << HeadlessUI().m_Messages.front();
        EXPECT_NE(HeadlessUI().m_Messages.front().find("Move it out"), std::string::npos);
        HeadlessUI().m_Messages.clear();
        EXPECT_EQ(QnlActiveElement(), dlg);
        EXPECT_EQ(element->GetGroupName(), "CastConstIP");
        EXPECT_EQ(element->GetNumTriangles(), placedTriangles);
        EXPECT_FLOAT_EQ(App().m_fDefLibToothThickness, 0.3f);
        // Solid, the same.
        dlg->UserClick(IDC_PART_SOLID);
        dlg->UserClick(IDOK);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        HeadlessUI().m_Messages.clear();
        EXPECT_EQ(QnlActiveElement(), dlg);
        dlg->UserClick(IDC_PART_SOLID);

        // Raised until its bottom lies 1 mm below the pick, the hint is the placed one again.
        float b[6];
        element->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        Shift(*dlg, 0, 0, hit[2] - 1.0f - b[4]);
        dlg->CheckBuried();
        EXPECT_FALSE(dlg->m_bBuried);
        EXPECT_EQ(HeadlessUI().m_StatusText[1].find("inside the model"), std::string::npos);
        const CObjTriMesh placed(*element);
        dlg->UserClick(IDOK);
        ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_EQ(element->GetGroupName(), "CastConst");
        const CCastMeshCheckResult checks = CheckCastingMesh(element);
        EXPECT_TRUE(checks.Passes());
        EXPECT_EQ(PieceCount(*element), 1u) << "the wall opened by the cut, in one piece";
        EXPECT_LT(EnclosedVolume(*element), 0.6 * EnclosedVolume(placed)) << "a wall, cut by the model";
        EXPECT_GT(EnclosedVolume(*element), 0.0);
    }

    // Far above the model, with no triangle of the model near it, a solid tooth stays whole.
    auto* dlg = Open<CCastLibToothDlg>(33641);
    ASSERT_NE(dlg, nullptr);
    float hit[3];
    dlg->OnPick(m_pModel, 0, TriangleAround(top, hit), hit, MK_SHIFT);
    ASSERT_NE(dlg->m_pElement, nullptr);
    Shift(*dlg, 0, 0, 40);
    dlg->CheckBuried();
    EXPECT_FALSE(dlg->m_bBuried);
    dlg->UserClick(IDC_PART_SOLID);
    const int triangles = dlg->m_pElement->GetNumTriangles();
    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_EQ(element->GetNumTriangles(), triangles);
}

// The message names the archive's path and what is missing: the tooth, or the archive itself.
TEST_F(LibraryPartDialogs, MissingLibraryToothIsReportedInsteadOfAnEmptyPreview)
{
    QNL_REQUIRE_SCANS(false);
    struct Case {
        const char* name;
        int archive; // -1 the fixture's archive without the tooth, else an EBrokenArchive
        const char* says;
    } const cases[] = {
        {"tooth not in the archive", -1, "\" holds no library part \"A6-T2S-12-V01.lit\"."},
        {"archive missing", static_cast<int>(EBrokenArchive::kMissing),
         "\" is missing: the library part \"A6-T2S-12-V01.lit\" cannot be read."},
        {"archive cut short", static_cast<int>(EBrokenArchive::kCutShort), "\" is damaged ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUI().m_Messages.clear();
        std::unique_ptr<CBrokenLibraryFolder> broken;
        if (c.archive >= 0)
            broken = std::make_unique<CBrokenLibraryFolder>("library-parts-broken", static_cast<EBrokenArchive>(c.archive));
        const std::string archive = (QnlProgramFolder() / "SurfData.bin").string();
        auto* dlg = Open<CCastLibToothDlg>(33641);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->UserSelect(IDC_PART_ITEM, 1));
        float hit[3];
        CMonitorLogCapture log;
        dlg->OnPick(m_pModel, 0, CuspTriangle(hit), hit, MK_SHIFT);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
        const std::string& message = HeadlessUI().m_Messages.front();
        EXPECT_NE(message.find("library archive \"" + archive + c.says), std::string::npos) << message;
        EXPECT_TRUE(log.Has(message)) << log.Text();
        ASSERT_NE(dlg->m_pElement, nullptr);
        EXPECT_EQ(dlg->m_pElement->GetNumTriangles(), 0);
        dlg->UserClick(IDCANCEL);
        broken.reset();
        SetQnlProgramFolder(m_Folder);
    }
}

TEST_F(LibraryPartDialogs, ImportedGeometryWaitsForItsFileAndScalesOnlyWhenScalable)
{
    QNL_REQUIRE_SCANS(false);
    auto* dlg = Open<CCastImportGeometryDlg>(33708);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_PART_SOLID), 1);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PART_THICKNESS));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PART_THICKNESS), "0.500");
    EXPECT_EQ(dlg->m_nInteractionKind, -1) << "no picking before a file was read";
    dlg->UserClick(IDC_PART_SOLID);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PART_THICKNESS));
    dlg->UserClick(IDC_PART_SOLID);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_PART_THICKNESS));

    // An unreadable file: the message, nothing else changes.
    const std::string bad = (m_Folder / "broken.stl").string();
    { std::ofstream(bad) << "solid nothing here"; }
    HeadlessUI().m_FileDialogAnswers.push_back({bad});
    dlg->UserClick(IDC_PART_IMPORT);
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs.front().title, "Import Geometry");
    EXPECT_EQ(HeadlessUI().m_FileDialogs.front().filter.rfind("Geometry (*.stl)|*.stl", 0), 0u);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages.front(), "Error importing geometry!");
    HeadlessUI().m_Messages.clear();
    EXPECT_EQ(dlg->m_nInteractionKind, -1);
    float hit[3];
    const int triangle = CuspTriangle(hit);
    dlg->OnPick(m_pModel, 0, triangle, hit, MK_SHIFT);
    EXPECT_EQ(dlg->m_pElement, nullptr);

    HeadlessUI().m_FileDialogAnswers.push_back({SharedDataPath("general/Spider_binary.stl")});
    dlg->UserClick(IDC_PART_IMPORT);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(dlg->m_nInteractionKind, 1);
    EXPECT_EQ(View().GetInteractionState(), 2);
    dlg->OnPick(m_pModel, 0, triangle, hit, MK_SHIFT);
    ASSERT_NE(dlg->m_pElement, nullptr);
    CObjTriMesh& part = *dlg->m_pElement;
    EXPECT_EQ(part.GetName(), "Imported Geometry");
    float b[6];
    part.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[5], hit[2] - 1.5f, 1e-3f) << "its top 1.5 mm below the pick";
    // Not scalable: the wheel is taken and does nothing; scalable: it scales.
    const float wide = b[1] - b[0];
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    part.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_FLOAT_EQ(b[1] - b[0], wide);
    dlg->UserClick(IDC_PART_SCALABLE);
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    part.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[1] - b[0], wide * 1.025f, 1e-3f);

    // Solid: OK subtracts the model only; the record says solid and scalable.
    const float depth = hit[2] - 1.5f - b[4];
    Shift(*dlg, 0, 0, 1.5f + 0.5f * depth + 1.0f);
    App().m_fDefAddGeomThickness = 0.25f;
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(part.GetGroupName(), "CastConst");
    EXPECT_FLOAT_EQ(App().m_fDefAddGeomThickness, 0.5f);
    int solid = -1, scalable = -1;
    float thickness = 0;
    ASSERT_EQ(part.m_ConstructionRecord.GetImportedGeometry(&solid, &scalable, &thickness, nullptr, nullptr, nullptr,
                                                           nullptr),
              0);
    EXPECT_EQ(solid, 1);
    EXPECT_EQ(scalable, 1);
    Doc().EditConstructionElement(&part);
    auto* edit = OpenDialog<CCastImportGeometryDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->IsDlgButtonChecked(IDC_PART_SCALABLE), 1);
    EXPECT_FALSE(edit->IsDlgItemEnabled(IDC_PART_THICKNESS));
    EXPECT_EQ(edit->OnMouseWheel(0, 120, 0, 0), 1);
    edit->UserClick(IDCANCEL);
}

TEST_F(LibraryPartDialogs, RetentionStandsOnTheNormalTiltsAtMostFortyFiveDegreesAndSlides)
{
    QNL_REQUIRE_SCANS(false);
    auto* dlg = Open<CCastRetentionDlg>(33640);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    float hit[3];
    const int triangle = CuspTriangle(hit);
    dlg->OnPick(m_pModel, 0, triangle, hit, MK_SHIFT);
    ASSERT_NE(dlg->m_pElement, nullptr);
    CObjTriMesh& part = *dlg->m_pElement;
    CCastPartFrame& f = dlg->m_Frame;
    const CQNLMeshTri& t = m_pModel->m_Triangles[static_cast<size_t>(triangle)];
    EXPECT_NEAR(f.m_Z[0], t.nx, 1e-5f);
    EXPECT_NEAR(f.m_Z[2], t.nz, 1e-5f);
    EXPECT_FLOAT_EQ(dlg->m_fDepth, 4.0f);
    // Along Z the part runs from 1.5 mm below the pick to the depth above it, and is closed.
    auto span = [&](float& lo, float& hi) {
        lo = 1e30f, hi = -1e30f;
        for (const CQNLPt& p : part.m_Points) {
            const float d[3] = {p.x - f.m_Pick[0], p.y - f.m_Pick[1], p.z - f.m_Pick[2]};
            lo = std::min(lo, Dot(d, f.m_Z)), hi = std::max(hi, Dot(d, f.m_Z));
        }
    };
    float lo, hi;
    span(lo, hi);
    EXPECT_NEAR(hi, 4.0f, 1e-3f);
    EXPECT_NEAR(lo, -1.5f, 1e-3f);
    EXPECT_EQ(CheckCastingMesh(&part).openEdges, 0);

    // CTRL + wheel: 0.2 mm a notch, within 0.1 .. 50; scaling keeps the top at the depth.
    EXPECT_EQ(dlg->OnMouseWheel(MK_CONTROL, 120, 0, 0), 1);
    EXPECT_NEAR(dlg->m_fDepth, 4.2f, 1e-5f);
    for (const int delta : {120 * 200, -120 * 200}) {
        dlg->OnMouseWheel(MK_CONTROL, delta, 0, 0);
        dlg->OnMouseWheel(MK_CONTROL, delta, 0, 0);
        EXPECT_FLOAT_EQ(dlg->m_fDepth, delta > 0 ? 50.0f : 0.1f);
    }
    dlg->OnMouseWheel(MK_CONTROL, 120 * 19, 0, 0);
    EXPECT_NEAR(dlg->m_fDepth, 3.9f, 1e-4f);
    const float before = Extent(part, f.m_X);
    // This dialog has no wheel handler of its own: the wheel over its window does nothing.
    EXPECT_FALSE(dlg->UserWheel(0, 480, 0, 0));
    EXPECT_FLOAT_EQ(Extent(part, f.m_X), before);
    EXPECT_EQ(dlg->OnMouseWheel(0, 480, 0, 0), 1);
    EXPECT_NEAR(Extent(part, f.m_X), before * 1.1f, 1e-3f);
    span(lo, hi);
    EXPECT_NEAR(hi, 3.9f, 1e-3f);
    EXPECT_NEAR(lo, -1.5f, 1e-3f);

    // A left drag turns about the normal; CTRL at its start makes it a tilt, which stops short
    // of 45 degrees and is accepted again when turned back.
    dlg->OnDrag(200, 200, 0);
    dlg->OnDrag(240, 200, MK_CONTROL);
    dlg->OnDragEnd(240, 200);
    EXPECT_NEAR(Dot(f.m_Z, f.m_SurfaceNormal), 1.0f, 1e-5f) << "a turn, not a tilt";
    const CQNLMathCore math;
    dlg->OnDrag(200, 200, MK_CONTROL);
    float last = 0;
    for (int step = 1; step <= 30; ++step) {
        dlg->OnDrag(200, 200 + 10 * step, MK_CONTROL);
        const float angle = math.AngleBetween(f.m_Z, f.m_SurfaceNormal);
        EXPECT_LE(angle, 3.1415927f / 4 + 1e-4f);
        last = angle;
    }
    EXPECT_GT(last, 0.6f) << "the tilt went up to near the limit";
    dlg->OnDrag(200, 200, MK_CONTROL);
    EXPECT_LT(math.AngleBetween(f.m_Z, f.m_SurfaceNormal), last) << "turning back is accepted";
    dlg->OnDragEnd(200, 200);
    EXPECT_GT(math.AngleBetween(f.m_Z, f.m_SurfaceNormal), 0.05f);

    // A right drag slides it to the model point under the cursor: it stands on the normal there.
    const CQNLPt& target = m_pModel->m_Points[static_cast<size_t>(m_pModel->GetNumPoints() / 2)];
    int wx = 0, wy = 0;
    View().MakeCurrent();
    View().m_OpenGLFunc.Project(target.x, target.y, target.z, wx, wy);
    dlg->OnRightDrag(wx + 5, wy, MK_RBUTTON);
    ASSERT_TRUE(dlg->SlideUnderCursor(wx, wy));
    dlg->OnTransformEnd(wx, wy);
    EXPECT_NEAR(Dot(f.m_Z, f.m_SurfaceNormal), 1.0f, 1e-5f) << "the tilt is lost";
    EXPECT_NEAR(Dot(f.m_X, f.m_Z), 0.0f, 1e-5f);
    span(lo, hi);
    EXPECT_NEAR(hi, 3.9f, 1e-3f);

    // Pushed into the model, OK subtracts it; Edit Element can cut it again at once.
    dlg->OnMouseWheel(MK_CONTROL, -120 * 10, 0, 0);
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(part.GetGroupName(), "CastConst");
    int kind = -1;
    float depth = 0;
    CObjTriMesh source;
    ASSERT_EQ(part.m_ConstructionRecord.GetRetention(nullptr, &kind, &depth, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, &source),
              0);
    EXPECT_EQ(kind, 0);
    EXPECT_NEAR(depth, 1.9f, 1e-4f);
    EXPECT_GT(source.GetNumTriangles(), 0);
    Doc().EditConstructionElement(&part);
    auto* edit = OpenDialog<CCastRetentionDlg>();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->m_pElement, nullptr);
    EXPECT_EQ(edit->OnMouseWheel(MK_CONTROL, 120, 0, 0), 1);
    EXPECT_NEAR(edit->m_fDepth, 2.1f, 1e-4f);
    EXPECT_GT(edit->m_pElement->GetNumTriangles(), 0);
    edit->UserClick(IDCANCEL);
}

// A pick on an element drawn over the model (here a facet 1.6 mm off it, facing sideways like a
// grid strut's wall) is taken through to the model's surface point under the cursor: the
// retention stands on the model along the model's normal there, not on the element's facet.
TEST_F(LibraryPartDialogs, RetentionPickedOnAnElementStandsOnTheModelUnderIt)
{
    QNL_REQUIRE_SCANS(false);
    auto* dlg = Open<CCastRetentionDlg>(33640);
    ASSERT_NE(dlg, nullptr);
    // The middle of a triangle, so that the pick lies on that triangle alone.
    float middle[3];
    const int picked = TriangleAround(m_pModel->GetNumPoints() / 2, middle);
    ASSERT_GE(picked, 0);
    const CQNLMeshTri& seen = m_pModel->m_Triangles[static_cast<size_t>(picked)];
    int wx = 0, wy = 0;
    View().MakeCurrent();
    View().m_OpenGLFunc.Project(middle[0], middle[1], middle[2], wx, wy);
    CObjTriMesh strut;
    strut.m_Points.resize(3);
    float onStrut[3] = {middle[0] + 1.6f * seen.nx, middle[1] + 1.6f * seen.ny, middle[2] + 1.6f * seen.nz};
    for (size_t k = 0; k < 3; ++k)
        strut.m_Points[k].x = onStrut[0], strut.m_Points[k].y = onStrut[1] + 0.5f * static_cast<float>(k),
        strut.m_Points[k].z = onStrut[2] + 0.5f * static_cast<float>(k % 2);
    strut.m_Triangles.resize(1);
    strut.m_Triangles[0].v[0] = 0, strut.m_Triangles[0].v[1] = 1, strut.m_Triangles[0].v[2] = 2;
    strut.m_Triangles[0].nx = 1, strut.m_Triangles[0].ny = 0, strut.m_Triangles[0].nz = 0;
    dlg->OnBeforePick(wx, wy, MK_SHIFT);
    dlg->OnPick(&strut, 0, 0, onStrut, MK_SHIFT);
    ASSERT_NE(dlg->m_pElement, nullptr) << "placed";
    const CCastPartFrame& f = dlg->m_Frame;
    float s = 0, t = 0, d = 5;
    int code = -1;
    ASSERT_NE(m_pModel->GetMeshGrid(), nullptr);
    const CQNLMeshTri* under = m_pModel->GetMeshGrid()->FindClosestTriangle(f.m_Pick, 5.0f, s, t, d, code, 0);
    ASSERT_NE(under, nullptr);
    EXPECT_LT(std::fabs(d), 0.01f) << "the pick lies on the model";
    const float normal[3] = {under->nx, under->ny, under->nz};
    EXPECT_NEAR(Dot(f.m_Z, normal), 1.0f, 1e-3f) << "it stands along the model's normal";
    dlg->UserClick(IDCANCEL);
}

// The program's own retention cylinder stood on places of the scan where its finished element
// used to fail the casting checks (wall edges lying on one line with a vertex of another wall
// triangle counted as crossings; the difference left crossing triangles): OK finishes each into
// an element that passes them.
TEST_F(LibraryPartDialogs, RetentionOnSlopedSurfacesFinishesIntoACleanElement)
{
    QNL_REQUIRE_SCANS(false);
    CObjTriMesh cylinder;
    ASSERT_EQ(MakeRetentionCylinder(&cylinder), 0);
    ASSERT_TRUE(WriteLibraryArchive(m_Folder, CCastIO::kDefaultLibraryPassword,
                                    {{"Mero_RetCyl.ois", CCastLibraryArchiveWriter::EncodePart(cylinder, false)}}));
    for (const int triangle : {3492, 3880, 4074, 4171, 4268}) {
        SCOPED_TRACE(triangle);
        ASSERT_LT(triangle, m_pModel->GetNumTriangles());
        auto* dlg = Open<CCastRetentionDlg>(33640);
        ASSERT_NE(dlg, nullptr);
        const CQNLMeshTri& t = m_pModel->m_Triangles[static_cast<size_t>(triangle)];
        float hit[3] = {0, 0, 0};
        for (int v : t.v) {
            const CQNLPt& p = m_pModel->m_Points[static_cast<size_t>(v)];
            hit[0] += p.x / 3, hit[1] += p.y / 3, hit[2] += p.z / 3;
        }
        dlg->OnPick(m_pModel, 0, triangle, hit, MK_SHIFT);
        ASSERT_NE(dlg->m_pElement, nullptr);
        CObjTriMesh* element = dlg->m_pElement;
        ASSERT_TRUE(dlg->UserClick(IDOK));
        EXPECT_EQ(View().GetActiveElement(), nullptr) << "the dialog closed on OK";
        EXPECT_TRUE(CheckCastingMesh(element).Passes());
        EXPECT_GT(element->GetNumTriangles(), 1000) << "the part, not a remnant";
    }
}
