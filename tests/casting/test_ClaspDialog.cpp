// The clasp dialog and the construction dialog frame it stands on, on the real scans: opening
// with its defaults, the contour handed over by the curve definition, sizes by field, combo
// and wheel, the occlusion display, OK on the model and on an offset surface, failures, Cancel,
// Edit Element with Cancel and OK, and a record its reader refuses.
#include <gtest/gtest.h>

#include <omp.h>

#include <clocale>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/construction/CCastOcclusion.h"
#include "casting/construction/CCastSweptFinish.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "meshops/intersection/CQNLBoole.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/support/LogCapture.h"

namespace {

class ClaspDialog : public ConstructionSession {
protected:
    CCastClaspDlg* Open(unsigned command = 33631)
    {
        EXPECT_TRUE(Doc().OnCommand(command));
        return OpenDialog<CCastClaspDlg>();
    }
    // A clasp with its contour defined around the cusp.
    CCastClaspDlg* OpenWithContour(unsigned command = 33631)
    {
        CCastClaspDlg* dlg = Open(command);
        if (dlg)
            DefineContour(*dlg, ContourAroundCusp());
        return dlg;
    }
    // A highlighted curve point as the mouse left it over the contour.
    static void Highlight(CCastClaspDlg& dlg, int index) { dlg.m_nHighlight = index; }
};

} // namespace

TEST_F(ClaspDialog, OpensWithDefaultsByModeAndSettings)
{
    QNL_REQUIRE_SCANS(false);
    struct Case {
        unsigned command;
        int store, peek;
        const char *title, *width, *height, *profile, *type;
        int capMode;
    };
    const Case cases[] = {
        {33631, 0, 0, "Clasp", "2.000", "1.000", "Half-Round", "Double-Armed", 0},
        {33631, 0, 1, "Clasp", "3.000", "2.000", "Half-Drop", "Double-Armed", 0},
        {33632, 0, 0, "Lower Base", "4.000", "1.500", "Half-Drop", "Constant", 1},
        {33632, 0, 1, "Lower Base", "5.000", "2.000", "Half-Drop", "Constant", 1},
        {33633, 0, 1, "Connector", "3.000", "2.000", "Half-Round", "Constant", 0},
        {33633, 1, 1, "Connector", "4.400", "0.700", "Half-Round", "Constant", 0},
    };
    App().m_fDefConnectorDiameter = 4.4f;
    App().m_fDefConnectorHeight = 0.7f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" store ") + std::to_string(c.store) + " peek " + std::to_string(c.peek));
        App().m_nStoreDimensions = c.store;
        App().m_nPeekDefaults = c.peek;
        CCastClaspDlg* dlg = Open(c.command);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), c.title);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_CLASP_WIDTH), c.width);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_CLASP_HEIGHT), c.height);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_CAST_OFFSET), "0.000");
        EXPECT_EQ(dlg->GetLBText(IDC_CLASP_PROFILE, dlg->GetCurSel(IDC_CLASP_PROFILE)), c.profile);
        EXPECT_EQ(dlg->GetLBText(IDC_CLASP_TYPE, dlg->GetCurSel(IDC_CLASP_TYPE)), c.type);
        EXPECT_EQ(dlg->m_Volume.m_nCapMode, c.capMode);
        EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
        EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_CAST_ADJUST));
        // The preview element waits in "CastConstIP" under the step named after the title.
        ASSERT_NE(dlg->m_pElement, nullptr);
        EXPECT_EQ(dlg->m_pElement->GetGroupName(), "CastConstIP");
        EXPECT_EQ(dlg->m_pElement->GetName(), c.title);
        EXPECT_EQ(dlg->m_pElement->GetColor(), 0x4A9543);
        EXPECT_EQ(dlg->m_pElement->GetDisplayMode(), CQNLObject::kTransparent);
        std::string step;
        Doc().m_Undo.GetMenuName(step);
        EXPECT_EQ(step, c.title);
        dlg->UserClick(IDCANCEL);
        EXPECT_EQ(QnlActiveElement(), nullptr);
        EXPECT_TRUE(Group("CastConstIP").empty()) << "Cancel took the preview away";
    }
}

TEST_F(ClaspDialog, ContourBuildsATaperedClosedBar)
{
    QNL_REQUIRE_SCANS();
    CCastClaspDlg* dlg = OpenWithContour();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_CAST_DEFINE));
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_CAST_ADJUST));
    EXPECT_TRUE(dlg->m_bEditorActive);
    EXPECT_EQ(App().m_nOcclusionPlot, 2);
    ASSERT_NE(Doc().m_Objects.FindByName("ContourLine", 0), nullptr);
    CObjTriMesh element(*dlg->m_pElement);
    ASSERT_GT(element.GetNumTriangles(), 1000);
    EXPECT_TRUE(CheckCastingMesh(&element).Passes());
    // Double-armed: half the size at both arm ends, three quarters 2.5 mm in.
    const std::vector<CQNLPt>& s = dlg->m_Smoothed.m_Points;
    EXPECT_FLOAT_EQ(CCastVolume::WidthOf(s.front().state), 0.5f);
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(s.back().state), 0.5f);
    float arc = 0;
    size_t at = 0;
    while (at + 1 < s.size() && arc < 2.5f) {
        arc += CCastVolume::PointDistance(s[at], s[at + 1]);
        ++at;
    }
    EXPECT_NEAR(CCastVolume::WidthOf(s[at].state), 1.0f * (0.5f + 0.5f * arc / 5), 1e-3);
    EXPECT_NEAR(arc, 2.5f, 0.3f);
    // "Constant" restores the full sizes at both ends.
    dlg->UserSelect(IDC_CLASP_TYPE, CCastClaspDlg::kConstant);
    EXPECT_FLOAT_EQ(CCastVolume::WidthOf(dlg->m_Smoothed.m_Points.front().state), 1.0f);
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(dlg->m_Smoothed.m_Points.back().state), 1.0f);
    // Page Up twice and more stops at level 0; Page Down stops at 7.
    for (int i = 0; i < 4; ++i)
        dlg->UserKey(VK_PRIOR);
    EXPECT_EQ(dlg->m_nSmoothing, 0);
    for (int i = 0; i < 9; ++i)
        dlg->UserKey(VK_NEXT);
    EXPECT_EQ(dlg->m_nSmoothing, 7);
    const CCastMeshCheckResult smooth = CheckCastingMesh(dlg->m_pElement);
    EXPECT_TRUE(smooth.openEdges == 0 && smooth.multiNeighbourEdges == 0 && smooth.inconsistentNormals == 0)
        << smooth.openEdges << " " << smooth.multiNeighbourEdges << " " << smooth.singleVertexConnections << " "
        << smooth.inconsistentNormals << " " << smooth.selfIntersections;
    // Enter never presses OK; a width typed into its field is taken first (the clasp rebuilt).
    const size_t triangles = dlg->m_pElement->m_Triangles.size();
    dlg->UserSetText(IDC_CLASP_WIDTH, "3.0");
    dlg->UserKey(VK_RETURN);
    EXPECT_EQ(OpenDialog<CCastClaspDlg>(), dlg);
    EXPECT_FLOAT_EQ(dlg->m_fHalfWidth, 1.5f);
    EXPECT_NE(dlg->m_pElement->m_Triangles.size(), triangles) << "the clasp was rebuilt with the typed width";
    dlg->UserClick(IDCANCEL);
}

TEST_F(ClaspDialog, TypedSizesAfterWheelChangesAsk)
{
    QNL_REQUIRE_SCANS(false);
    CCastClaspDlg* dlg = OpenWithContour();
    ASSERT_NE(dlg, nullptr);
    const int middle = dlg->m_Smoothed.GetNumPoints() / 2;
    // The same width again does nothing; out of range comes back.
    dlg->UserSetText(IDC_CLASP_WIDTH, "2.0");
    dlg->OnEditFocusLost(IDC_CLASP_WIDTH);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    dlg->UserSetText(IDC_CLASP_WIDTH, "25");
    dlg->OnEditFocusLost(IDC_CLASP_WIDTH);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CLASP_WIDTH), "2.000");
    // A wheel notch up at the middle with "Total Size": 0.05 mm more half width and height.
    Highlight(*dlg, middle);
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0), 0) << "not with SHIFT";
    ASSERT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    EXPECT_TRUE(dlg->m_bWheelChanged);
    const CQNLPt& p = dlg->m_Smoothed.m_Points[static_cast<size_t>(middle)];
    const float at[3] = {p.x, p.y, p.z};
    const CQNLPt* centre = dlg->m_Volume.m_ControlCurve.FindNearestPoint(p.x, p.y, p.z);
    ASSERT_NE(centre, nullptr);
    EXPECT_FLOAT_EQ(CCastVolume::WidthOf(centre->state), 1.05f);
    EXPECT_FLOAT_EQ(CCastVolume::HeightOf(centre->state), 1.05f);
    float w, h, a;
    // A typed width asks; No keeps the wheel change and the field.
    HeadlessUI().m_Answers = {IDNO};
    dlg->UserSetText(IDC_CLASP_WIDTH, "3");
    dlg->OnEditFocusLost(IDC_CLASP_WIDTH);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "All changes will be lost.\nDo you really want to continue?");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CLASP_WIDTH), "2.000");
    EXPECT_TRUE(dlg->m_bWheelChanged);
    // Yes takes the width and drops every wheel change.
    HeadlessUI().m_Answers = {IDYES};
    dlg->UserSetText(IDC_CLASP_WIDTH, "3");
    dlg->OnEditFocusLost(IDC_CLASP_WIDTH);
    EXPECT_FLOAT_EQ(dlg->m_fHalfWidth, 1.5f);
    EXPECT_FALSE(dlg->m_bWheelChanged);
    dlg->m_Volume.GetSizesAtPoint(at, w, h, a);
    EXPECT_NEAR(w, 1.5f, 0.01f);
    EXPECT_NEAR(h, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(dlg->m_Volume.m_fMaxWidth, 4.5f);
    // Typed numbers are read without regard to the locale.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string before = saved ? saved : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        dlg->UserSetText(IDC_CLASP_HEIGHT, "1.25");
        dlg->OnEditFocusLost(IDC_CLASP_HEIGHT);
        EXPECT_FLOAT_EQ(dlg->m_fHeight, 1.25f);
        std::setlocale(LC_NUMERIC, before.c_str());
    }
    dlg->UserClick(IDCANCEL);
}

TEST_F(ClaspDialog, OcclusionDisplayShowsDistancesAndRestoresTheAntagonist)
{
    QNL_REQUIRE_SCANS();
    m_pAntagonist->m_fTransparency = 0.3f;
    m_pAntagonist->SetDisplayMode(CQNLObject::kFlat);
    CCastClaspDlg* dlg = OpenWithContour();
    ASSERT_NE(dlg, nullptr);
    // Enter before the display is on changes nothing.
    dlg->UserKey(VK_RETURN);
    EXPECT_EQ(m_pAntagonist->IsVisible(), 1);
    // The document's "Occlusion Plot" toggles the dialog's display.
    Doc().OnOcclusionPlot();
    EXPECT_TRUE(dlg->m_bOcclusionOn);
    EXPECT_EQ(App().m_nOcclusionPlot, 3);
    EXPECT_EQ(dlg->m_pElement->m_DisplayFlags, 16);
    EXPECT_EQ(m_pAntagonist->IsVisible(), 0);
    int measured = 0;
    for (const CQNLPt& p : dlg->m_pElement->m_Points)
        measured += p.state > 0;
    EXPECT_GT(measured, 0) << "the antagonist lies below the clasp";
    // Enter: 0.75, 0.5, 0.25, opaque, hidden.
    const float transparencies[] = {0.75f, 0.5f, 0.25f};
    for (const float t : transparencies) {
        dlg->UserKey(VK_RETURN);
        EXPECT_EQ(m_pAntagonist->IsVisible(), 1);
        EXPECT_FLOAT_EQ(m_pAntagonist->m_fTransparency, t);
        EXPECT_EQ(m_pAntagonist->GetDisplayMode(), CQNLObject::kTransparent);
    }
    dlg->UserKey(VK_RETURN);
    EXPECT_EQ(m_pAntagonist->GetDisplayMode(), CQNLObject::kGouraud);
    dlg->UserKey(VK_RETURN);
    EXPECT_EQ(m_pAntagonist->IsVisible(), 0);
    dlg->UserKey(VK_RETURN);
    // Off gives the antagonist back as it was at opening, not as the cycle left it.
    Doc().OnOcclusionPlot();
    EXPECT_EQ(App().m_nOcclusionPlot, 2);
    EXPECT_EQ(m_pAntagonist->IsVisible(), 1);
    EXPECT_FLOAT_EQ(m_pAntagonist->m_fTransparency, 0.3f);
    EXPECT_EQ(m_pAntagonist->GetDisplayMode(), CQNLObject::kFlat);
    EXPECT_EQ(dlg->m_pElement->m_DisplayFlags, 0);
    dlg->UserClick(IDCANCEL);
    EXPECT_EQ(App().m_nOcclusionPlot, 0);
    EXPECT_EQ(m_pAntagonist->GetDisplayMode(), CQNLObject::kFlat);
}

TEST(ClaspOcclusion, DistancesNeedAllThreeRaysAndAreTheSameOnAnyThreadCount)
{
    // The antagonist: a 10 x 10 plate at z = 0 under x, y in 0..10.
    CObjTriMesh antagonist;
    MakeSheet(antagonist, 10, 10, 1.0f, 0.0f);
    // Element vertices: above the middle (all rays hit), above the plate's +y edge (the ray
    // tilted to +y misses), below the plate, and beside it.
    CObjTriMesh element;
    const float points[][3] = {{5, 5, 2}, {5, 9.5f, 2}, {5, 5, -1}, {20, 5, 2}};
    for (const auto& q : points)
        AddTestPoint(element, q[0], q[1], q[2]);
    AddTestTriangle(element, 0, 1, 3);
    CCastOcclusion::ComputeDistances(element, antagonist);
    EXPECT_EQ(element.m_Points[0].state, 2000);
    EXPECT_EQ(element.m_Points[1].state, CCastOcclusion::kNoDistance);
    EXPECT_EQ(element.m_Points[2].state, 0) << "below the antagonist's lowest point";
    EXPECT_EQ(element.m_Points[3].state, CCastOcclusion::kNoDistance);
    // A triangle with a corner without distance reads as none, never as contact.
    EXPECT_EQ(CCastOcclusion::TriangleDistance(element, 0), -1.0f);

    // A dense element over a bent antagonist: one thread and four give the same states.
    CObjTriMesh bent, dense;
    MakeSheet(bent, 60, 60, 0.25f, 0.0f);
    for (CQNLPt& p : bent.m_Points)
        p.z = 0.3f * std::sin(p.x) * std::cos(p.y);
    bent.DropDerivedData();
    bent.CalcNormals();
    bent.CalcBoundingBox();
    MakeSheet(dense, 50, 50, 0.2f, 2.0f, 2.0f, 2.0f);
    CObjTriMesh other(dense);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    CCastOcclusion::ComputeDistances(dense, bent);
    omp_set_num_threads(4);
    CCastOcclusion::ComputeDistances(other, bent);
    omp_set_num_threads(threads);
    int measured = 0;
    for (size_t i = 0; i < dense.m_Points.size(); ++i) {
        ASSERT_EQ(dense.m_Points[i].state, other.m_Points[i].state) << i;
        measured += dense.m_Points[i].state > 0;
    }
    EXPECT_GT(measured, 2000);
}

TEST_F(ClaspDialog, OkSubtractsTheModelAndStoresTheClasp)
{
    QNL_REQUIRE_SCANS();
    App().m_nStoreDimensions = 1;
    CCastClaspDlg* dlg = OpenWithContour();
    ASSERT_NE(dlg, nullptr);
    const CObjTriMesh unsubtracted(*dlg->m_pElement);
    // An offset of 6 mm is refused before anything is computed.
    dlg->UserSetText(IDC_CAST_OFFSET, "6");
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Offset must be between 0 and 5 mm!");
    EXPECT_EQ(OpenDialog<CCastClaspDlg>(), dlg);
    dlg->UserSetText(IDC_CAST_OFFSET, "0");
    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u) << "no failure";
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(App().m_nOcclusionPlot, 0);
    EXPECT_EQ(Doc().m_Objects.FindByName("ContourLine", 0), nullptr);
    ASSERT_EQ(Group("CastConst"), std::vector<CQNLObject*>{element});
    EXPECT_EQ(element->GetName(), "Clasp");
    EXPECT_TRUE(CheckCastingMesh(element).Passes());
    EXPECT_FLOAT_EQ(App().m_fDefClaspDiameter, 2.0f);
    EXPECT_FLOAT_EQ(App().m_fDefClaspHeight, 1.0f);
    EXPECT_FLOAT_EQ(App().m_fDefClaspOffset, 0.0f);
    // The record holds the sizes and the mesh as it was before the model was subtracted.
    float halfWidth = 0, height = 0, offset = -1;
    int mode = -1;
    CObjTriMesh stored;
    ASSERT_EQ(element->m_ConstructionRecord.GetClasp(&halfWidth, &height, &offset, &mode, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, &stored),
              0);
    EXPECT_FLOAT_EQ(halfWidth, 1.0f);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(stored.GetNumTriangles(), unsubtracted.GetNumTriangles());
    // The part inside the model was cut away.
    EXPECT_GT(EnclosedVolume(*element), 0.1 * EnclosedVolume(unsubtracted));
    EXPECT_LT(EnclosedVolume(*element), 0.8 * EnclosedVolume(unsubtracted));
}

TEST_F(ClaspDialog, SubtractingTheModelAroundTheBarGivesTheWholeModelsResult)
{
    QNL_REQUIRE_SCANS(false);
    CObjPtCloud contour = ContourAroundCusp();
    for (CQNLPt& p : contour.m_Points)
        p.state = CCastVolume::PackSizes(1.0f, 1.0f);
    CCastVolume volume;
    CObjTriMesh bar;
    ASSERT_EQ(volume.CreateVolume(&contour, nullptr, &bar, nullptr), 0);
    CObjTriMesh around, whole;
    ASSERT_EQ(CCastSweptFinish().FinalizeOnModel(bar, m_pModel, &around), 0);
    CObjTriMesh healed(bar);
    CCastMeshHealing().HealMesh(&healed, 0, 1, -1);
    ASSERT_EQ(CQNLBoole().Difference(&healed, m_pModel, &whole), 0);
    EXPECT_EQ(around.GetNumTriangles(), whole.GetNumTriangles());
    EXPECT_NEAR(EnclosedVolume(around), EnclosedVolume(whole), 1e-3 * EnclosedVolume(whole));
    EXPECT_GT(EnclosedVolume(around), 0.1 * EnclosedVolume(bar));
    EXPECT_LT(EnclosedVolume(around), 0.8 * EnclosedVolume(bar));
}

TEST_F(ClaspDialog, FailedFinishingKeepsThePreviewAndTheFields)
{
    QNL_REQUIRE_SCANS(false);
    CCastClaspDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // A contour whose normals point into the model: no ray along them meets the offset
    // surface outside it, so there are fewer than two foot points.
    CObjPtCloud contour = ContourAroundCusp();
    for (CQNLPt& p : contour.m_Points)
        p.nx = 0, p.ny = 0, p.nz = 1;
    DefineContour(*dlg, contour);
    dlg->UserKey(VK_PRIOR);
    dlg->UserKey(VK_PRIOR);
    ASSERT_EQ(dlg->m_nSmoothing, 0);
    const int triangles = dlg->m_pElement->GetNumTriangles();
    ASSERT_GT(triangles, 0);
    const CObjPtCloud control(dlg->m_Volume.m_ControlCurve);
    dlg->UserSetText(IDC_CAST_OFFSET, "0.5");
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Finalizing failed!\nThe bar could not be built on the surface 0.500 mm off "
                                          "the model, or that surface could not be subtracted from it.");
    EXPECT_EQ(OpenDialog<CCastClaspDlg>(), dlg);
    EXPECT_EQ(dlg->m_pElement->GetNumTriangles(), triangles);
    EXPECT_EQ(dlg->m_pElement->GetGroupName(), "CastConstIP");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CAST_OFFSET), "0.5");
    ASSERT_EQ(dlg->m_Volume.m_ControlCurve.GetNumPoints(), control.GetNumPoints());
    EXPECT_EQ(dlg->m_Volume.m_ControlCurve.m_Points[3].x, control.m_Points[3].x) << "the curve stays on the model";
    dlg->UserClick(IDCANCEL);
}

TEST_F(ClaspDialog, OkOnAnOffsetSurfaceKeepsTheGap)
{
    QNL_REQUIRE_SCANS(false);
    CCastClaspDlg* dlg = OpenWithContour(33632);
    ASSERT_NE(dlg, nullptr);
    dlg->UserSetText(IDC_CAST_OFFSET, "0.3");
    CObjTriMesh* element = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_FLOAT_EQ(App().m_fDefLowerBaseOffset, 0.3f);
    // The lower base keeps the offset from the model: the vertices of its cut lie about 0.3 mm
    // away (the offset surface is built at the scan's edge length, so only roughly).
    m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    int close = 0, near = 0;
    double sum = 0;
    for (const CQNLPt& p : element->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float s, t, d;
        int code;
        if (!m_pModel->GetMeshGrid()->FindClosestTriangle(P, 0.5f, s, t, d, code, 0))
            continue;
        ++near;
        sum += d;
        close += d < 0.15f;
    }
    ASSERT_GT(near, 100) << "the cut runs along the offset surface";
    EXPECT_NEAR(sum / near, 0.3, 0.08);
    EXPECT_LT(close, near / 10);
}

TEST_F(ClaspDialog, EditElementCancelKeepsTheElementAndOkWritesItsModeDefaults)
{
    QNL_REQUIRE_SCANS(false);
    App().m_nStoreDimensions = 0;
    CCastClaspDlg* dlg = OpenWithContour(33633);
    ASSERT_NE(dlg, nullptr);
    CObjTriMesh* connector = dlg->m_pElement;
    dlg->UserClick(IDOK);
    ASSERT_EQ(connector->GetGroupName(), "CastConst");
    const int id = connector->GetId();
    const int triangles = connector->GetNumTriangles();

    // Edit, then Cancel: the connector comes back under its id, the preview goes.
    Doc().EditConstructionElement(connector);
    CCastClaspDlg* edit = OpenDialog<CCastClaspDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->m_nMode, CCastClaspDlg::kConnector);
    EXPECT_EQ(edit->GetWindowText(), "Connector");
    EXPECT_EQ(Doc().m_Objects.FindById(id), nullptr) << "moved into the dialog's step";
    ASSERT_NE(Doc().m_Objects.FindByName("ContourLine", 0), nullptr);
    EXPECT_TRUE(edit->IsDlgItemEnabled(IDOK));
    EXPECT_EQ(App().m_nOcclusionPlot, 2);
    edit->UserClick(IDCANCEL);
    ASSERT_EQ(Doc().m_Objects.FindById(id), connector);
    EXPECT_EQ(connector->GetGroupName(), "CastConst");
    EXPECT_EQ(connector->GetNumTriangles(), triangles);
    EXPECT_TRUE(Group("CastConstIP").empty());
    EXPECT_EQ(Doc().m_Objects.FindByName("ContourLine", 0), nullptr);
    EXPECT_EQ(App().m_nOcclusionPlot, 0);

    // Edit, a wider bar, OK: the connector defaults take it.
    Doc().EditConstructionElement(connector);
    edit = OpenDialog<CCastClaspDlg>();
    ASSERT_NE(edit, nullptr);
    edit->UserSetText(IDC_CLASP_WIDTH, "3.5");
    edit->OnEditFocusLost(IDC_CLASP_WIDTH);
    CObjTriMesh* rebuilt = edit->m_pElement;
    edit->UserClick(IDOK);
    ASSERT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Group("CastConst"), std::vector<CQNLObject*>{rebuilt});
    EXPECT_FLOAT_EQ(App().m_fDefConnectorDiameter, 3.5f);
    EXPECT_FLOAT_EQ(App().m_fDefConnectorHeight, 2.0f);
}

TEST_F(ClaspDialog, ARecordItsReaderRefusesOpensNothing)
{
    QNL_REQUIRE_SCANS(false);
    auto* element = new CObjTriMesh;
    MakeBall(*element, 1, 1.0f, 0);
    Doc().AddObject(nullptr, element, 0);
    element->SetName("Clasp");
    element->SetGroupName("CastConst");
    element->m_ConstructionRecord.SetClasp(1, 1, 0, 0, 0, 0, 2, 2, nullptr, nullptr, nullptr, nullptr, nullptr);
    element->m_ConstructionRecord.m_Data.resize(element->m_ConstructionRecord.m_Data.size() - 3);
    int objects = 0;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        ++objects;
    Doc().EditConstructionElement(element);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("cannot be edited"), std::string::npos);
    int after = 0;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        ++after;
    EXPECT_EQ(after, objects);
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    std::string step;
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), -1) << "no undo step";
}

// Lower Base on a small closed contour: the wide bar folds over itself, and the message says so.
TEST_F(ClaspDialog, LowerBaseOnASmallContourSaysTheBarCrossesItself)
{
    QNL_REQUIRE_SCANS(false);
    CCastClaspDlg* dlg = Open(33632);
    ASSERT_NE(dlg, nullptr);
    DefineContour(*dlg, ContourAroundCusp(2.0f, 360.0f));
    CMonitorLogCapture log;
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0],
              "Finalizing failed!\nThe bar swept along the contour crosses itself: the contour is too small or too "
              "tightly curved for the bar's width. Draw a larger contour or make the bar narrower.");
    EXPECT_TRUE(log.Has(HeadlessUI().m_Messages[0])) << log.Text();
    EXPECT_EQ(OpenDialog<CCastClaspDlg>(), dlg) << "the dialog stays for a larger contour";
    dlg->UserClick(IDCANCEL);
}
