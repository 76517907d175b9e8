// The telescopic crown wizard in the view: the library tooth of page 2 placed from the tooth
// list and scaled, turned and moved by wheel and drags; the freeform drags of page 4 with their
// snapshots; the occlusion display with its label and antagonist cycle; the mode tab and the
// answer of the reduction-area drawing. The wizard is put on its page with the work objects
// that the earlier pages' Next would have made; everything the user does goes through the
// dialog's controls and the view's mouse and key events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/program/CQNLApp.h"
#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"
#include "platform/CQNLStringTable.h"
#include "platform/QnlPaths.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/casting/ConstructionSession.h"
#include "tests/casting/CrownFixtures.h"
#include "tests/casting/TelCrownWizardSession.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

constexpr int kMolar = 5; // "16" in the tooth list

class TelCrownWizardView : public ConstructionSession {
protected:
    void SetUp() override
    {
        ConstructionSession::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Folder = TestTempDir("telcrown-view-" + name);
        SetQnlProgramFolder(m_Folder);
        ASSERT_EQ(MakeLibraryTooth(kMolar, &m_Tooth), 0);
        const std::string file = LibraryToothFiles[kMolar];
        ASSERT_TRUE(WriteLibraryArchive(m_Folder, CCastIO::kDefaultLibraryPassword,
                                        {{file, CCastLibraryArchiveWriter::EncodePart(m_Tooth, true)}}));
        App().m_fAlignFactor = 1.0f;
        // The primary crown the tooth is placed over: a stump standing on z = 0.
        MakeStump(m_Stump, 3.0f, 4.0f, 0.0f);
        auto* model = new CObjTriMesh(m_Stump);
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        Fit();
        View().m_OpenGLFunc.SetTopView();
        View().Redraw();
    }
    void TearDown() override
    {
        if (m_pDlg && QnlActiveElement() == m_pDlg) {
            HeadlessUI().m_Answers.push_back(IDYES);
            m_pDlg->CloseTool();
        }
        SetQnlProgramFolder({});
        ConstructionSession::TearDown();
    }
    // The wizard on the page, its primary crown the stump (as its opening would have cut it).
    CCastTelCrownWizardDlg* OpenOnPage(int page)
    {
        m_pDlg = new CCastTelCrownWizardDlg;
        EXPECT_TRUE(m_pDlg->Create(CCastTelCrownWizardDlg::kTemplateId));
        HeadlessUI().Reset();
        m_pDlg->m_UpperPart = m_Stump;
        m_pDlg->m_nPage = page;
        m_pDlg->ShowStep();
        return m_pDlg;
    }
    // A work object of the wizard added as an earlier page's Next adds it.
    CObjTriMesh* AddWorkMesh(const CObjTriMesh& mesh, const char* name)
    {
        return m_pDlg->AddMeshObject(new CObjTriMesh(mesh), name, "CastConstCrown",
                                     CCastTelCrownWizardDlg::kCrownColour, CQNLObject::kGouraud);
    }
    bool InDocument(const CQNLObject* object)
    {
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o == object)
                return true;
        return false;
    }
    struct Pixel {
        int x = 0, y = 0;
    };
    Pixel At(const float* p)
    {
        Pixel px;
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(p[0], p[1], p[2], px.x, px.y);
        return px;
    }
    // Extent of the mesh along the unit direction.
    static float Extent(const CObjTriMesh& mesh, const float* d)
    {
        float lo = 1e30f, hi = -1e30f;
        for (const CQNLPt& p : mesh.m_Points) {
            const float s = p.x * d[0] + p.y * d[1] + p.z * d[2];
            lo = std::min(lo, s), hi = std::max(hi, s);
        }
        return hi - lo;
    }
    static void Centre(CObjTriMesh& mesh, float* c)
    {
        mesh.m_bCenterValid = false;
        mesh.GetCenter(c);
    }
    std::filesystem::path m_Folder;
    CObjTriMesh m_Tooth;
    CObjTriMesh m_Stump;
    CCastTelCrownWizardDlg* m_pDlg = nullptr;
};

} // namespace

TEST_F(TelCrownWizardView, TheToothListPlacesTheLibraryCrownAndTheWheelScalesItAlongTheTickedAxis)
{
    CCastTelCrownWizardDlg* dlg = OpenOnPage(2);
    ASSERT_EQ(dlg->m_pLibraryCrown, nullptr);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_NEXT)) << "no tooth yet";
    App().m_nOcclusionPlot = 0;
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_LIBRARY, 0));
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_TOOTH, kMolar));
    CObjTriMesh* tooth = dlg->m_pLibraryCrown;
    ASSERT_NE(tooth, nullptr);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(tooth->GetName(), "Library Crown");
    EXPECT_EQ(tooth->GetGroupName(), "CastConstCrown");
    EXPECT_EQ(tooth->GetColor(), 0x4A9543);
    EXPECT_EQ(tooth->GetNumPoints(), m_Tooth.GetNumPoints());
    float c[3], s[3];
    Centre(*tooth, c);
    Centre(m_Stump, s);
    EXPECT_NEAR(std::hypot(c[0] - s[0], c[1] - s[1]), 0.0f, 1e-3f) << "over the primary crown";
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_TCW_NEXT));
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateManipulation) << "the mouse moves the tooth";
    EXPECT_EQ(App().m_nOcclusionPlot, 2);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], QnlLoadString(197));
    EXPECT_EQ(dlg->m_HelpTexts, (std::vector<std::string>{QnlLoadString(245), QnlLoadString(246)}));
    ASSERT_EQ(dlg->m_PlotMeshes, std::vector<CObjTriMesh*>{tooth});

    // "Occlusal": one notch up scales the tooth by 1.025 along its third axis and deletes the
    // outer crown built on it.
    dlg->m_pOuterCrown = AddWorkMesh(m_Stump, "Outer Crown");
    CObjTriMesh* outer = dlg->m_pOuterCrown;
    dlg->CheckRadioButton(IDC_TCW_AXIS_BUCCAL, IDC_TCW_AXIS_FREE, IDC_TCW_AXIS_OCCLUSAL);
    const float* axis = dlg->m_TelCrown.m_ToothFrame;
    const float h0 = Extent(*tooth, axis + 6), w0 = Extent(*tooth, axis), d0 = Extent(*tooth, axis + 3);
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_NEAR(Extent(*tooth, axis + 6), 1.025f * h0, 1e-3f);
    EXPECT_NEAR(Extent(*tooth, axis), w0, 1e-3f);
    EXPECT_NEAR(Extent(*tooth, axis + 3), d0, 1e-3f);
    EXPECT_EQ(dlg->m_pOuterCrown, nullptr);
    EXPECT_FALSE(InDocument(outer));
    // The same notch turned over the wizard window reaches the view: the tooth grows again.
    ASSERT_TRUE(dlg->UserWheel(0, 120, 0, 0));
    EXPECT_NEAR(Extent(*tooth, axis + 6), 1.025f * 1.025f * h0, 1e-3f);
    EXPECT_NEAR(Extent(*tooth, axis), w0, 1e-3f);
    // With SHIFT (or a button) held the view zooms and the tooth stays, whether the wheel is
    // turned over the view or over the wizard.
    const CObjTriMesh scaled(*tooth);
    for (const bool overWizard : {false, true}) {
        const float zoom = View().m_OpenGLFunc.GetZoom();
        if (overWizard)
            EXPECT_TRUE(dlg->UserWheel(MK_SHIFT, 120, 0, 0));
        else
            View().OnMouseWheel(MK_SHIFT, 120, 0, 0);
        EXPECT_TRUE(SamePoints(*tooth, scaled)) << overWizard;
        EXPECT_NE(View().m_OpenGLFunc.GetZoom(), zoom) << overWizard;
    }
    EXPECT_EQ(dlg->OnMouseWheel(MK_LBUTTON, 120, 0, 0), 0);
    // The same tooth chosen again neither reloads it nor deletes anything.
    dlg->m_pOuterCrown = AddWorkMesh(m_Stump, "Outer Crown");
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_TOOTH, kMolar));
    EXPECT_EQ(dlg->m_pLibraryCrown, tooth);
    EXPECT_TRUE(SamePoints(*tooth, scaled));
    EXPECT_NE(dlg->m_pOuterCrown, nullptr);
    // In offset mode the wheel is the view's.
    dlg->m_bAnatomic = false;
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 0);
}

TEST_F(TelCrownWizardView, DragsTurnAndMoveTheToothAboutTheirOwnAxes)
{
    CCastTelCrownWizardDlg* dlg = OpenOnPage(2);
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_LIBRARY, 0));
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_TOOTH, kMolar));
    CObjTriMesh* tooth = dlg->m_pLibraryCrown;
    ASSERT_NE(tooth, nullptr);
    const float* frame = dlg->m_TelCrown.m_ToothFrame;
    // The axis the radio button names for scaling and moving, and for rotating.
    struct Case {
        int radio, scaleAxis, rotationAxis;
    } const cases[] = {{IDC_TCW_AXIS_BUCCAL, 0, 1},
                       {IDC_TCW_AXIS_MESIAL, 1, 0},
                       {IDC_TCW_AXIS_OCCLUSAL, 2, 2},
                       {IDC_TCW_AXIS_FREE, 3, 3}};
    for (const Case& k : cases) {
        dlg->CheckRadioButton(IDC_TCW_AXIS_BUCCAL, IDC_TCW_AXIS_FREE, k.radio);
        EXPECT_EQ(dlg->AdjustAxis(), k.scaleAxis) << k.radio;
        EXPECT_EQ(dlg->RotationAxis(), k.rotationAxis) << k.radio;
    }
    dlg->CheckRadioButton(IDC_TCW_AXIS_BUCCAL, IDC_TCW_AXIS_FREE, IDC_TCW_AXIS_BUCCAL);

    // A rotation started and ended without motion moves nothing.
    const CObjTriMesh placed(*tooth);
    dlg->OnDrag(200, 200, MK_LBUTTON);
    EXPECT_EQ(dlg->m_nToothDrag, 2);
    dlg->OnDragEnd(200, 200);
    EXPECT_EQ(dlg->m_nToothDrag, 0);
    EXPECT_TRUE(SamePoints(*tooth, placed));

    // "Buccal/Lingual": the left drag turns about the first axis (which stays), and deletes the
    // results from page 2 on.
    dlg->m_pOuterCrown = AddWorkMesh(m_Stump, "Outer Crown");
    const float first[3] = {frame[0], frame[1], frame[2]}, second[3] = {frame[3], frame[4], frame[5]};
    dlg->OnDrag(200, 200, MK_LBUTTON);
    dlg->OnDrag(230, 220, MK_LBUTTON);
    dlg->OnDragEnd(230, 220);
    EXPECT_FALSE(SamePoints(*tooth, placed));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(frame[k], first[k], 1e-4f);
    EXPECT_GT(std::fabs(frame[3] - second[0]) + std::fabs(frame[4] - second[1]) + std::fabs(frame[5] - second[2]),
              1e-3f);
    EXPECT_EQ(dlg->m_pOuterCrown, nullptr);

    // The right drag moves along the second axis only; a step without motion moves nothing.
    const float along[3] = {frame[3], frame[4], frame[5]};
    float before[3], after[3];
    Centre(*tooth, before);
    dlg->OnRightDrag(200, 200, MK_RBUTTON);
    EXPECT_EQ(dlg->m_nToothDrag, 1);
    dlg->OnRightDrag(200, 200, MK_RBUTTON);
    Centre(*tooth, after);
    EXPECT_NEAR(std::hypot(after[0] - before[0], after[1] - before[1], after[2] - before[2]), 0.0f, 1e-6f);
    dlg->OnRightDrag(240, 210, MK_RBUTTON);
    dlg->OnTransformEnd(240, 210);
    EXPECT_EQ(dlg->m_nToothDrag, 0);
    Centre(*tooth, after);
    const float d[3] = {after[0] - before[0], after[1] - before[1], after[2] - before[2]};
    const float length = std::hypot(d[0], d[1], d[2]);
    const float dot = d[0] * along[0] + d[1] * along[1] + d[2] * along[2];
    EXPECT_GT(length, 0.1f);
    EXPECT_NEAR(std::fabs(dot), length, 1e-3f * length + 1e-4f) << "parallel to the second axis";
}

TEST_F(TelCrownWizardView, FreeformDragsMakeSnapshotsThatUndoAndRedoWalk)
{
    CCastTelCrownWizardDlg* dlg = OpenOnPage(2);
    // The outer crown as page 2 made it: the labelled molar, and the history's snapshot 0.
    CObjTriMesh crown(m_Tooth);
    dlg->m_pOuterCrown = AddWorkMesh(crown, "Outer Crown");
    CObjTriMesh* outer = dlg->m_pOuterCrown;
    outer->UpdateMeshGrid(outer->GetAverageEdgeLength());
    dlg->m_FreeformHistory = {*outer};
    dlg->m_nHistoryPos = 1;
    dlg->EnableDlgItem(IDC_TCW_UNDO, false);
    dlg->EnableDlgItem(IDC_TCW_REDO, false);
    dlg->m_nPage = 4;
    dlg->ShowStep();
    dlg->CheckRadioButton(IDC_TCW_REGION_CUSPS, IDC_TCW_REGION_COMPLETE, IDC_TCW_REGION_CUSPS);
    Fit();
    View().m_OpenGLFunc.SetTopView();
    View().Redraw();

    // The highest triangle of cusp 0x20 alone, grabbed at its centre.
    int best = -1;
    float grab[3] = {0, 0, -1e9f};
    for (int t = 0; t < outer->GetNumTriangles(); ++t) {
        const CQNLMeshTri& tri = outer->m_Triangles[static_cast<size_t>(t)];
        float g[3] = {0, 0, 0};
        bool cusp = true;
        for (int v : tri.v) {
            const CQNLPt& p = outer->m_Points[static_cast<size_t>(v)];
            cusp = cusp && (p.state & CCastCrownFreeform::kCuspMask) == 0x20;
            g[0] += p.x / 3, g[1] += p.y / 3, g[2] += p.z / 3;
        }
        if (cusp && g[2] > grab[2])
            best = t, grab[0] = g[0], grab[1] = g[1], grab[2] = g[2];
    }
    ASSERT_GE(best, 0);
    const Pixel at = At(grab);
    // A finished later result goes with the first motion of a drag.
    dlg->m_pFreeFormedCrown = AddWorkMesh(m_Stump, "FreeFormedCrown");
    const int mode = View().GetMouseMode();
    const auto drag = [&](int dx) {
        dlg->OnMouseMove(at.x, at.y, 0);
        ASSERT_EQ(dlg->m_nSegment, 0x20);
        dlg->OnLButtonDown(at.x, at.y, MK_LBUTTON);
        ASSERT_TRUE(dlg->m_bDeforming);
        EXPECT_EQ(View().GetMouseMode(), 1) << "the camera stays during the drag";
        if (dx)
            dlg->OnMouseMove(at.x + dx, at.y, MK_LBUTTON);
        dlg->OnLButtonUp(at.x + dx, at.y, 0);
        EXPECT_FALSE(dlg->m_bDeforming);
        EXPECT_EQ(View().GetMouseMode(), mode);
    };
    drag(25);
    const CObjTriMesh dragged(*outer);
    EXPECT_FALSE(SamePoints(dragged, dlg->m_FreeformHistory[0]));
    EXPECT_EQ(dlg->m_pFreeFormedCrown, nullptr);
    ASSERT_EQ(dlg->m_FreeformHistory.size(), 2u);
    EXPECT_EQ(dlg->m_nHistoryPos, 2);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_TCW_UNDO));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_REDO));
    // Only the cusp's vertices moved.
    for (size_t i = 0; i < crown.m_Points.size(); ++i)
        if ((crown.m_Points[i].state & 0x20) == 0)
            ASSERT_EQ(outer->m_Points[i].x, crown.m_Points[i].x) << i;

    // Undo right after the first drag shows snapshot 0 and disables Undo; Redo brings the drag back.
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_UNDO));
    EXPECT_TRUE(SamePoints(*outer, crown));
    EXPECT_EQ(outer->GetName(), "Outer Crown");
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_UNDO));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_TCW_REDO));
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_REDO));
    EXPECT_TRUE(SamePoints(*outer, dragged));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_TCW_UNDO));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_REDO));

    // After Undo a drag without motion still adds a snapshot, in place of the one ahead.
    ASSERT_TRUE(dlg->UserClick(IDC_TCW_UNDO));
    drag(0);
    ASSERT_EQ(dlg->m_FreeformHistory.size(), 2u);
    EXPECT_TRUE(SamePoints(dlg->m_FreeformHistory[1], crown));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_TCW_REDO));

    // CTRL: no drag.
    dlg->OnMouseMove(at.x, at.y, 0);
    dlg->OnLButtonDown(at.x, at.y, MK_LBUTTON | MK_CONTROL);
    EXPECT_FALSE(dlg->m_bDeforming);
    // "Complete": any hit on the crown is the whole crown.
    dlg->CheckRadioButton(IDC_TCW_REGION_CUSPS, IDC_TCW_REGION_COMPLETE, IDC_TCW_REGION_COMPLETE);
    dlg->OnMouseMove(at.x, at.y, 0);
    EXPECT_EQ(dlg->m_nSegment, 0);
    View().Redraw(); // the whole crown drawn lighter over the scene
    EXPECT_EQ(outer->GetColor(), CCastTelCrownWizardDlg::kCrownColour) << "its own colour again";
    dlg->OnMouseMove(1, 1, 0);
    EXPECT_EQ(dlg->m_nSegment, -1) << "beside the crown";
}

TEST_F(TelCrownWizardView, TheOcclusionDisplayColoursThePageLabelsTheValueAndCyclesTheAntagonist)
{
    // The antagonist: a level plate under the stump (the distances are measured downwards).
    CObjTriMesh plate;
    MakeBox(plate, -8, -8, -2.0f, 8, 8, -1.8f);
    CObjTriMesh* antagonist = nullptr;
    {
        auto* added = new CObjTriMesh(plate);
        Doc().AddObject(nullptr, added, 0);
        added->SetName("Antagonist");
        added->m_fTransparency = 0.3f;
        added->SetDisplayMode(CQNLObject::kGouraud);
        antagonist = added;
    }
    CCastTelCrownWizardDlg* dlg = OpenOnPage(2);
    ASSERT_EQ(dlg->m_pAntagonist, antagonist);
    // Enter does nothing while the display is off.
    dlg->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(antagonist->IsVisible(), 1);
    EXPECT_EQ(dlg->m_nAntagonistCycle, 0);

    // Page 4 with the outer crown (the stump, its pole 8.8 mm above the plate) and a hidden
    // mesh in front of it that is never picked.
    dlg->m_pOuterCrown = AddWorkMesh(m_Stump, "Outer Crown");
    dlg->m_FreeformHistory = {*dlg->m_pOuterCrown};
    dlg->m_nHistoryPos = 1;
    dlg->m_nPage = 4;
    dlg->ShowStep();
    ASSERT_EQ(dlg->m_PlotMeshes, std::vector<CObjTriMesh*>{dlg->m_pOuterCrown});
    CObjTriMesh* outer = dlg->m_pOuterCrown;
    CObjTriMesh lid;
    MakeBox(lid, -4, -4, 7.5f, 4, 4, 8.0f);
    CObjTriMesh* hidden = AddWorkMesh(lid, "Lid");
    hidden->SetVisible(0);
    dlg->m_PlotMeshes.push_back(hidden);

    dlg->ToggleAntagonist();
    EXPECT_TRUE(dlg->m_bOcclusionDisplay);
    EXPECT_EQ(App().m_nOcclusionPlot, 3);
    EXPECT_EQ(antagonist->IsVisible(), 0);
    EXPECT_EQ(outer->m_DisplayFlags, 32);
    ASSERT_EQ(outer->m_VertexValues.size(), outer->m_Points.size());
    EXPECT_EQ(HeadlessUI().m_StatusText[1], QnlLoadString(251));
    EXPECT_EQ(dlg->m_HelpTexts, std::vector<std::string>{QnlLoadString(244)});
    // The pole of the stump (z 7) lies 8.8 mm above the plate.
    const float top[3] = {0, 0, 7};
    Fit();
    View().m_OpenGLFunc.SetTopView();
    View().Redraw();
    const Pixel at = At(top);
    dlg->OnMouseMove(at.x, at.y, 0);
    ASSERT_FALSE(dlg->m_strLabel.empty());
    EXPECT_NEAR(std::stof(dlg->m_strLabel), 8.8f, 0.05f) << "the outer crown, not the hidden lid over it";
    EXPECT_NEAR(dlg->m_LabelPos[2], 7.0f, 0.05f);
    dlg->OnMouseMove(at.x, at.y, MK_LBUTTON);
    EXPECT_TRUE(dlg->m_strLabel.empty()) << "no label while a button is held";
    dlg->OnMouseMove(1, 1, 0);
    EXPECT_TRUE(dlg->m_strLabel.empty()) << "nothing under the cursor";

    // Enter: 0.75, 0.5, 0.25 transparent, then opaque, then hidden again.
    struct Step {
        int visible;
        float transparency;
        int mode;
    } const steps[] = {{1, 0.75f, CQNLObject::kTransparent},
                       {1, 0.5f, CQNLObject::kTransparent},
                       {1, 0.25f, CQNLObject::kTransparent},
                       {1, 0.25f, CQNLObject::kGouraud},
                       {0, 0.25f, CQNLObject::kGouraud}};
    for (const Step& s : steps) {
        dlg->OnKeyDown(VK_RETURN, 1, 0);
        EXPECT_EQ(antagonist->IsVisible(), s.visible);
        EXPECT_FLOAT_EQ(antagonist->m_fTransparency, s.transparency);
        EXPECT_EQ(antagonist->GetDisplayMode(), s.mode);
    }
    // Off: the antagonist as it was, no colours.
    dlg->ToggleAntagonist();
    EXPECT_FALSE(dlg->m_bOcclusionDisplay);
    EXPECT_EQ(App().m_nOcclusionPlot, 2);
    EXPECT_EQ(outer->m_DisplayFlags, 0);
    EXPECT_EQ(antagonist->IsVisible(), 1);
    EXPECT_FLOAT_EQ(antagonist->m_fTransparency, 0.3f);
    EXPECT_EQ(antagonist->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_TRUE(dlg->m_HelpTexts.empty());
}

TEST_F(TelCrownWizardView, TheModeTabAndTheReductionAreaAnswer)
{
    CCastTelCrownWizardDlg* dlg = OpenOnPage(2);
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_LIBRARY, 0));
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_TOOTH, kMolar));
    CObjTriMesh* tooth = dlg->m_pLibraryCrown;
    ASSERT_NE(tooth, nullptr);
    dlg->m_pInnerCrown = dlg->AddMeshObject(new CObjTriMesh(m_Stump), "InnerCrown", "Defined",
                                            CCastTelCrownWizardDlg::kInnerColour, CQNLObject::kTransparent);
    dlg->m_pOuterCrown = AddWorkMesh(m_Stump, "Outer Crown");
    // While the edit initialisation loads, the tab keeps every result.
    dlg->m_bLoading = true;
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 1));
    EXPECT_NE(dlg->m_pOuterCrown, nullptr);
    dlg->m_bLoading = false;
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 0));
    EXPECT_EQ(dlg->m_pOuterCrown, nullptr) << "a new mode deletes the outer crown";
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 1));
    EXPECT_FALSE(dlg->m_bAnatomic);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_TCW_NEXT));
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_TCW_OFFSET_GENERAL));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_TCW_TOOTH));
    EXPECT_EQ(tooth->IsVisible(), 0);
    EXPECT_EQ(dlg->m_pInnerCrown->IsVisible(), 1);
    EXPECT_NE(View().GetInteractionState(), CQNLView::kStateManipulation) << "the mouse is the camera's again";
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_OUTER_TAB, 0));
    EXPECT_TRUE(dlg->m_bAnatomic);
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_TCW_TOOTH));
    EXPECT_EQ(tooth->IsVisible(), 1);
    EXPECT_EQ(dlg->m_pInnerCrown->IsVisible(), 0);

    // The curve-definition dialog answers "Define Area": cancelled, then a line that cannot be
    // cut, then a good one.
    MakeStump(dlg->m_ReductionSurface, 3.0f, 4.0f, 0.0f);
    dlg->m_nPage = 5;
    dlg->ShowWindow(SW_HIDE);
    dlg->OnLineDefined(11, false);
    EXPECT_EQ(dlg->m_pRedArea, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(QnlActiveElement(), dlg);
    auto* line = new CObjPtCloud; // no points: no area
    Doc().AddObject(nullptr, line, 0);
    line->SetName("TelCrownRedArea");
    dlg->OnLineDefined(11, true);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], QnlLoadString(347));
    EXPECT_EQ(dlg->m_pReductionLine, nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("TelCrownRedArea"), nullptr) << "the drawn line goes";
    line = new CObjPtCloud;
    MakeCircle(*line, 2.0f, 4.0f + std::sqrt(5.0f), 48); // on the stump's round top
    Doc().AddObject(nullptr, line, 0);
    line->SetName("TelCrownRedArea");
    dlg->OnLineDefined(11, true);
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
    ASSERT_NE(dlg->m_pRedArea, nullptr);
    EXPECT_EQ(dlg->m_pReductionLine, line);
    EXPECT_EQ(dlg->m_pRedArea->GetName(), "DrawRedArea");
    EXPECT_EQ(dlg->m_pRedArea->GetColor(), 0x90DB89);
    EXPECT_EQ(dlg->m_pRedArea->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_GT(dlg->m_ReductionRegion.GetNumTriangles(), 0);
    EXPECT_EQ(App().m_nOcclusionPlot, 2);
}

TEST_F(TelCrownWizardView, AreaLineControlPointsAreDraggedAndDeletedInTheView)
{
    CCastTelCrownWizardDlg* dlg = OpenOnPage(1);
    // Page 0's results: "InnerCrown" (the stump) with the area-limit line round its wall at
    // half height, a control point every fourth point.
    dlg->m_pInnerCrown = dlg->AddMeshObject(new CObjTriMesh(m_Stump), "InnerCrown", "Defined",
                                            CCastTelCrownWizardDlg::kInnerColour, CQNLObject::kTransparent);
    CObjTriMesh* inner = dlg->m_pInnerCrown;
    inner->UpdateMeshGrid(inner->GetAverageEdgeLength());
    CObjPtCloud circle;
    MakeCircle(circle, 3.0f, 2.0f, 48);
    for (size_t i = 0; i < circle.m_Points.size(); ++i)
        circle.m_Points[i].state = i % 4 == 0 ? 0 : -1;
    dlg->m_pWallAreaLine = dlg->AddLineObject(circle, "", "", CCastTelCrownWizardDlg::kLineColour);
    CObjPtCloud* line = dlg->m_pWallAreaLine;
    ASSERT_NE(line, nullptr);
    dlg->m_cpcWallAreaLimit.Attach(line, inner, true);
    dlg->m_cpcWallAreaLimit.SetCurve(line, true);
    const size_t controls = dlg->m_cpcWallAreaLimit.m_ControlPoints.m_Points.size();
    ASSERT_EQ(controls, 12u);
    dlg->m_pMinWall = AddWorkMesh(m_Stump, "MinWallThickness");
    dlg->ShowStep();
    View().m_OpenGLFunc.SetFrontView();
    Fit();
    View().Redraw();

    // The control point nearest to the viewer.
    float towards[3];
    View().m_OpenGLFunc.GetViewDirection(towards);
    const CQNLPt* front = nullptr;
    for (const CQNLPt& p : dlg->m_cpcWallAreaLimit.m_ControlPoints.m_Points)
        if (!front || p.x * towards[0] + p.y * towards[1] > front->x * towards[0] + front->y * towards[1])
            front = &p;
    const CQNLPt grabbed = *front;
    const Pixel at = At(&grabbed.x);
    View().OnMouseMove(at.x + 1, at.y, 0);
    View().OnMouseMove(at.x, at.y, 0);
    ASSERT_EQ(dlg->m_nHotPoint, grabbed.state);
    // The correction starts: the wall built on the line goes.
    View().OnLButtonDown(at.x, at.y, MK_LBUTTON);
    EXPECT_EQ(dlg->m_pMinWall, nullptr);
    EXPECT_TRUE(dlg->m_cpcWallAreaLimit.m_bActive);
    const std::vector<CQNLPt> before = line->m_Points;
    View().OnMouseMove(at.x, at.y - 6, MK_LBUTTON);
    View().OnMouseMove(at.x, at.y - 12, MK_LBUTTON);
    View().OnLButtonUp(at.x, at.y - 12, 0);
    EXPECT_FALSE(dlg->m_cpcWallAreaLimit.m_bActive);
    float highest = -1e9f;
    for (const CQNLPt& p : line->m_Points)
        highest = std::max(highest, p.z);
    EXPECT_GT(highest, 2.2f) << "the line was pulled up at the grabbed point";
    EXPECT_EQ(dlg->m_cpcWallAreaLimit.m_pCurve, line);

    // DEL over a control point removes it; the line keeps its course. The point: the control
    // point next nearest to the viewer after the dragged one.
    std::vector<CQNLPt> seen = dlg->m_cpcWallAreaLimit.m_ControlPoints.m_Points;
    std::sort(seen.begin(), seen.end(), [&](const CQNLPt& p, const CQNLPt& q) {
        return p.x * towards[0] + p.y * towards[1] > q.x * towards[0] + q.y * towards[1];
    });
    const size_t now = seen.size();
    const Pixel other = At(&seen[1].x);
    View().OnMouseMove(other.x + 1, other.y, 0);
    View().OnMouseMove(other.x, other.y, 0);
    ASSERT_GE(dlg->m_nHotPoint, 0);
    const std::vector<CQNLPt> course = line->m_Points;
    View().OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(dlg->m_cpcWallAreaLimit.m_ControlPoints.m_Points.size(), now - 1);
    ASSERT_EQ(line->m_Points.size(), course.size());
    for (size_t i = 0; i < course.size(); ++i)
        ASSERT_EQ(line->m_Points[i].z, course[i].z) << i;
    EXPECT_EQ(QnlActiveElement(), dlg);

    // Page 3: the wheel is the view's while no band-line point is under the cursor.
    dlg->m_nPage = 3;
    dlg->m_nHotPoint = -1;
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 0);
}

namespace {

// The wizard on a primary crown of the lower scan, run to page 3 of an offset crown.
class TelCrownWizardBand : public TelCrownWizardSession {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        TelCrownWizardSession::SetUp();
        ASSERT_TRUE(LoadPrimaryCrown());
    }
    // The band point (m_BandLine of the crown) nearest to the point.
    static int NearestBandPoint(const CCastTelCrown& crown, const CQNLPt& p)
    {
        int best = -1;
        float d2 = 1e30f;
        for (int i = 0; i < crown.m_BandLine.GetNumPoints(); ++i) {
            const CQNLPt& q = crown.m_BandLine.m_Points[static_cast<size_t>(i)];
            const float e = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
            if (e < d2)
                d2 = e, best = i;
        }
        return best;
    }
};

} // namespace

TEST_F(TelCrownWizardBand, TheWheelOverABandLinePointWidensOrCutsTheBandThere)
{
    CCastTelCrownWizardDlg* dlg = OpenNewOnBandPage();
    ASSERT_NE(dlg, nullptr);
    CObjTriMesh* band = dlg->m_pLingualBand;
    // The cursor over a point of the band's top line.
    dlg->m_nHotPoint = dlg->m_pBandLine->GetNumPoints() / 2;
    const CQNLPt over = dlg->m_pBandLine->m_Points[static_cast<size_t>(dlg->m_nHotPoint)];
    const int at = NearestBandPoint(dlg->m_TelCrown, over);
    ASSERT_GE(at, 0);
    const int width = dlg->m_TelCrown.m_BandLine.m_Points[static_cast<size_t>(at)].state;
    ASSERT_GT(width, 100);
    const CObjTriMesh before(*band);
    // SHIFT: the view zooms, the band stays.
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0), 0);
    EXPECT_TRUE(SamePoints(*band, before));
    // "Width": one notch widens the band there by 0.05 mm.
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_ADJUST_MODE, 0));
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    EXPECT_NEAR(dlg->m_TelCrown.m_BandLine.m_Points[static_cast<size_t>(at)].state, width + 50, 1);
    EXPECT_FALSE(SamePoints(*band, before));
    // "Segment": the band is cut away there.
    ASSERT_TRUE(dlg->UserSelect(IDC_TCW_ADJUST_MODE, 2));
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    EXPECT_EQ(dlg->m_TelCrown.m_BandLine.m_Points[static_cast<size_t>(at)].state, 0);
    // No point under the cursor: the wheel is the view's.
    dlg->m_nHotPoint = -1;
    const CObjTriMesh cut(*band);
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 0);
    EXPECT_TRUE(SamePoints(*band, cut));
    HeadlessUI().m_Answers.push_back(IDYES);
    dlg->CloseTool();
}
