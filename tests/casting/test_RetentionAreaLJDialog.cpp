// "Retention Area (Lower Jaw)" on lower_full_16k (teeth up): the border through the curve
// definition, the retention offset dialog, the ridge line drawn on the offset surface, the sizes
// by field and wheel, stops placed by the mouse in stop mode, OK with its partner and link tag,
// a failed OK that is retried, Cancel, and Edit Element.
#include <gtest/gtest.h>

#include "app/program/CQNLApp.h"
#include "casting/commands/construction/CCastRetentionAreaLJDlg.h"
#include "casting/commands/construction/CCastRetentionOffsetDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/casting/AreaSession.h"
#include "tests/support/SharedScans.h"

namespace {

// A posterior segment of the arch: the border around it, the ridge line along its middle.
constexpr float kX0 = -22.0f, kX1 = -2.0f, kY0 = -31.0f, kY1 = -21.0f;
constexpr float kRidgeY = -26.0f, kRidgeX0 = -19.0f, kRidgeX1 = -4.5f;

class RetentionAreaLJDialog : public AreaSession {
protected:
    bool Load()
    {
        if (!LoadLowerModel())
            return false;
        App().m_nStoreDimensions = 0;
        return true;
    }
    // 33664 and the border accepted: the retention offset dialog.
    CCastRetentionOffsetDlg* OpenOffset()
    {
        EXPECT_TRUE(Doc().OnCommand(33664));
        DrawAndAccept(LaidOn(*m_pModel, RectanglePath(kX0, kY0, kX1, kY1), false));
        return OpenDialog<CCastRetentionOffsetDlg>();
    }
    // The offset body built and the ridge line drawn on its surface.
    CCastRetentionAreaLJDlg* OpenWithRidge()
    {
        CCastRetentionOffsetDlg* offset = OpenOffset();
        if (!offset)
            return nullptr;
        offset->UserClick(IDOK);
        auto* dlg = OpenDialog<CCastRetentionAreaLJDlg>();
        if (!dlg)
            return nullptr;
        dlg->UserClick(IDC_RETLJ_DEFINE);
        EXPECT_NE(dlg->m_pCurveDialog, nullptr);
        DrawAndAccept(LaidOn(dlg->m_OffsetSurface, SegmentPath(kRidgeX0, kRidgeY, kRidgeX1, kRidgeY, 0.1f), false));
        return dlg;
    }
    std::vector<std::string> Sizes(CCastRetentionAreaLJDlg& dlg)
    {
        return {dlg.GetDlgItemText(IDC_RETLJ_X), dlg.GetDlgItemText(IDC_RETLJ_Y), dlg.GetDlgItemText(IDC_RETLJ_HOLE)};
    }
    // The window pixel above the offset surface at (x, y).
    std::pair<int, int> PixelOver(CCastRetentionAreaLJDlg& dlg, float x, float y)
    {
        const CObjPtCloud at = LaidOn(dlg.m_OffsetSurface, {{x, y}}, false);
        EXPECT_EQ(at.GetNumPoints(), 1);
        int px = 0, py = 0;
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(at.m_Points[0].x, at.m_Points[0].y, at.m_Points[0].z, px, py);
        return {px, py};
    }
    void ClickAt(std::pair<int, int> pixel)
    {
        View().OnMouseMove(pixel.first + 1, pixel.second, 0);
        View().OnMouseMove(pixel.first, pixel.second, 0);
        View().OnLButtonDown(pixel.first, pixel.second, MK_LBUTTON);
        View().OnLButtonUp(pixel.first, pixel.second, 0);
    }
};

} // namespace

TEST_F(RetentionAreaLJDialog, OffsetDialogBuildsTheBodyOrLeavesNothing)
{
    QNL_LOAD_SHARED_SCANS(Load(), "dental/lower_full_16k.ply");
    App().m_fDefUKRetAreaOffset = 0.8f;
    CCastRetentionOffsetDlg* offset = OpenOffset();
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetDlgItemText(IDC_RETOFFSET_OFFSET), "0.500") << "StoreDimensions 0";
    ASSERT_NE(Doc().m_Objects.FindByName("RetentionBorder", 0), nullptr);
    // Offsets of 0 or less, a huge one and text that is no number are refused with the field's
    // range; the dialog stays.
    for (const char* bad : {"0", "-0.5", "99", "abc"}) {
        HeadlessUI().m_Messages.clear();
        offset->UserSetText(IDC_RETOFFSET_OFFSET, bad);
        offset->UserClick(IDOK);
        ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u) << bad;
        EXPECT_EQ(HeadlessUI().m_Messages[0], "Please enter a number between 0.01 and 5.");
        EXPECT_EQ(OpenDialog<CCastRetentionOffsetDlg>(), offset);
    }
    offset->UserClick(IDCANCEL);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionBorder", 0), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionOffsetIP", 0), nullptr);

    offset = OpenOffset();
    ASSERT_NE(offset, nullptr);
    offset->UserSetText(IDC_RETOFFSET_OFFSET, "0.5");
    offset->UserClick(IDOK);
    auto* body = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("RetentionOffsetIP", 0));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetGroupName(), "Calculated");
    EXPECT_EQ(body->GetColor(), 0x10C2EF);
    EXPECT_GT(body->m_nScanId, 0) << "the upper surface's triangle count";
    EXPECT_TRUE(CheckCastingMesh(body).Passes());
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionBorder", 0), nullptr);
    EXPECT_FLOAT_EQ(App().m_fDefUKRetAreaOffset, 0.5f);
    auto* dlg = OpenDialog<CCastRetentionAreaLJDlg>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"1.600", "1.600", "2.800"}));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_RETLJ_ADD_STOPS));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_RETLJ_FINISH));
    EXPECT_EQ(dlg->m_OffsetSurface.GetNumTriangles(), body->m_nScanId);
    // Cancel undoes the step the offset dialog began: the body goes too.
    dlg->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionOffsetIP", 0), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionArea", 0), nullptr);
}

TEST_F(RetentionAreaLJDialog, SizesFollowTheFieldsAndTheWheel)
{
    QNL_LOAD_SHARED_SCANS(Load(), "dental/lower_full_16k.ply");
    CCastRetentionAreaLJDlg* dlg = OpenWithRidge();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->m_Lattice.m_Rings.size(), 3u);
    EXPECT_EQ(dlg->m_pElement->GetNumPoints(), 3 * 50 * 50);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_RETLJ_ADD_STOPS));

    // X-Diameter: 0.1 refused, 20 accepted (no ring fits the line then), 20.5 refused.
    struct Field {
        const char* text;
        const char* shown;
        float a;
    } fields[] = {{"0.1", "1.600", 0.8f}, {"20", "20", 10.0f}, {"20.5", "20.000", 10.0f}, {"x", "20.000", 10.0f},
                  {"1.6", "1.6", 0.8f}};
    for (const Field& f : fields) {
        dlg->UserSetText(IDC_RETLJ_X, f.text);
        dlg->OnEditFocusLost(IDC_RETLJ_X);
        EXPECT_EQ(dlg->GetDlgItemText(IDC_RETLJ_X), f.shown) << f.text;
        EXPECT_FLOAT_EQ(dlg->m_fA, f.a) << f.text;
    }
    EXPECT_EQ(dlg->m_Lattice.m_Rings.size(), 3u) << "rebuilt with the diameter back";

    // SHIFT + one notch: all three diameters 0.1 larger; X + wheel: width and hole; Y: height.
    View().OnMouseWheel(MK_SHIFT, 120, 0, 0);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"1.700", "1.700", "2.900"}));
    View().OnKeyDown('X', 0, 0);
    View().OnMouseWheel(0, -120, 0, 0);
    View().OnKeyUp('X', 0, 0);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"1.600", "1.700", "2.800"}));
    View().OnKeyDown('Y', 0, 0);
    View().OnMouseWheel(0, -240, 0, 0);
    View().OnKeyUp('Y', 0, 0);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"1.600", "1.500", "2.800"}));
    // Without a key held the wheel is the view's; at a half of 2.5 the sizes stop growing.
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"1.600", "1.500", "2.800"}));
    // Over the dialog window the wheel goes to the element alone: a plain notch neither sizes
    // nor zooms, SHIFT sizes as over the view.
    const float zoom = View().m_OpenGLFunc.GetZoom();
    EXPECT_TRUE(dlg->UserWheel(0, 120, 0, 0));
    EXPECT_EQ(View().m_OpenGLFunc.GetZoom(), zoom);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"1.600", "1.500", "2.800"}));
    EXPECT_TRUE(dlg->UserWheel(MK_SHIFT, 120, 0, 0));
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"1.700", "1.600", "2.900"}));
    for (int i = 0; i < 40; ++i)
        dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"5.000", "5.000", "5.000"}));

    // In stop mode the wheel sizes the stop only, within [0.5, 2.5]; SHIFT leaves it to the view.
    dlg->UserClick(IDC_RETLJ_ADD_STOPS);
    EXPECT_TRUE(dlg->m_bStopMode);
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_RETLJ_FINISH));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDCANCEL));
    const float scale = dlg->m_fStopScale;
    EXPECT_EQ(dlg->OnMouseWheel(MK_SHIFT, 120, 0, 0), 0);
    EXPECT_EQ(dlg->OnMouseWheel(0, 120, 0, 0), 1);
    EXPECT_FLOAT_EQ(dlg->m_fStopScale, scale + 0.05f);
    for (int i = 0; i < 60; ++i)
        dlg->OnMouseWheel(0, -120, 0, 0);
    EXPECT_FLOAT_EQ(dlg->m_fStopScale, 0.5f);
    EXPECT_EQ(Sizes(*dlg), (std::vector<std::string>{"5.000", "5.000", "5.000"}));
    // ESC (or "Finish") ends stop mode; outside it ESC leaves the dialog open.
    View().OnKeyDown(VK_ESCAPE, 0, 0);
    dlg->UserKey(VK_ESCAPE);
    EXPECT_FALSE(dlg->m_bStopMode);
    dlg->UserKey(VK_ESCAPE);
    EXPECT_EQ(OpenDialog<CCastRetentionAreaLJDlg>(), dlg);
    EXPECT_TRUE(dlg->IsDlgItemEnabled(IDOK));
    dlg->UserClick(IDCANCEL);
}

TEST_F(RetentionAreaLJDialog, StopsByMouseAndOkWithItsPartnerAndARetry)
{
    QNL_LOAD_SHARED_SCANS(Load(), "dental/lower_full_16k.ply");
    CCastRetentionAreaLJDlg* dlg = OpenWithRidge();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->m_Lattice.m_Rings.size(), 3u);
    auto* body = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("RetentionOffsetIP", 0));
    ASSERT_NE(body, nullptr);
    const double untouched = EnclosedVolume(*body);
    float b[6];
    dlg->m_Lattice.m_Rings[0].CalcBoundingBox();
    dlg->m_Lattice.m_Rings[0].GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float cx = 0.5f * (b[0] + b[1]), cy = 0.5f * (b[2] + b[3]);

    // Stop mode: one stop on the first ring's tube, one beyond the last ring, a third removed by
    // Delete; a SHIFT click places nothing.
    dlg->UserClick(IDC_RETLJ_ADD_STOPS);
    ClickAt(PixelOver(*dlg, cx, cy - 2.0f));
    ASSERT_EQ(dlg->m_Stops.size(), 1u);
    EXPECT_EQ(dlg->m_Stops[0].GetNumPoints(), 102);
    ClickAt(PixelOver(*dlg, -3.0f, kRidgeY));
    ClickAt(PixelOver(*dlg, cx, cy + 2.0f));
    ASSERT_EQ(dlg->m_Stops.size(), 3u);
    View().OnKeyDown(VK_DELETE, 0, 0);
    EXPECT_EQ(dlg->m_Stops.size(), 2u);
    View().OnLButtonDown(10, 10, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(dlg->m_Stops.size(), 2u);
    dlg->UserClick(IDC_RETLJ_FINISH);
    EXPECT_FALSE(dlg->m_bStopMode);

    // A first OK fails (an empty ring cannot be united): the dialog stays, the body untouched.
    dlg->m_Lattice.m_Rings.emplace_back();
    HeadlessUI().m_Messages.clear();
    dlg->UserClick(IDOK);
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Finalizing failed!");
    EXPECT_EQ(OpenDialog<CCastRetentionAreaLJDlg>(), dlg);
    EXPECT_DOUBLE_EQ(EnclosedVolume(*body), untouched);
    EXPECT_EQ(body->GetName(), "RetentionOffsetIP");

    // The retry starts from the untouched body: one cut-out for the joined stop only.
    dlg->m_Lattice.m_Rings.pop_back();
    HeadlessUI().m_Messages.clear();
    dlg->UserClick(IDOK);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(QnlActiveElement(), nullptr);
    CObjTriMesh* element = ElementNamed("RetentionArea");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetColor(), 0x4A9543);
    EXPECT_TRUE(CheckCastingMesh(element).Passes());
    auto* partner = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup("RetentionOffset", "Calculated"));
    ASSERT_EQ(partner, body);
    EXPECT_EQ(Doc().m_Objects.FindByName("RetentionOffsetIP", 0), nullptr);
    const std::string tag = element->GetLinkTag();
    EXPECT_EQ(partner->GetLinkTag(), tag);
    ASSERT_GT(tag.size(), 4u);
    EXPECT_EQ(tag.substr(tag.size() - 4), "_tag");
    const double cut = untouched - EnclosedVolume(*partner);
    EXPECT_GT(cut, 0.5);
    EXPECT_LT(cut, 4.0) << "a single cut-out of a stop about 0.8 mm wide";
    std::string step;
    Doc().m_Undo.GetMenuName(step);
    EXPECT_EQ(step, "Retention Area");
    float a = 0, bb = 0, c = 0, scale = 0;
    std::vector<CObjTriMesh> stops;
    CObjTriMesh stored;
    ASSERT_EQ(element->m_ConstructionRecord.GetLowerJawRetentionArea(&a, &bb, &c, &scale, nullptr, &stored, &stops),
              CQNLConstructionRecord::kRead);
    EXPECT_FLOAT_EQ(a, 0.8f);
    EXPECT_FLOAT_EQ(c, 1.4f);
    EXPECT_EQ(stops.size(), 2u);
    EXPECT_NEAR(EnclosedVolume(stored), untouched, 1e-6 * untouched) << "the body before the cut-outs";
    EXPECT_FLOAT_EQ(App().m_fDefUkRetAreaDiameter, 1.6f);

    // Edit Element reopens the dialog with the sizes, ridge line and stops; Cancel keeps it.
    const int id = element->GetId();
    Doc().EditConstructionElement(element);
    auto* edit = OpenDialog<CCastRetentionAreaLJDlg>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Sizes(*edit), (std::vector<std::string>{"1.600", "1.600", "2.800"}));
    EXPECT_EQ(edit->m_Stops.size(), 2u);
    EXPECT_TRUE(edit->m_bLineDefined);
    EXPECT_EQ(edit->m_Lattice.m_Rings.size(), 3u);
    EXPECT_NE(Doc().m_Objects.FindByName("ContourLine", 0), nullptr);
    EXPECT_NE(Doc().m_Objects.FindByName("RetentionOffsetIP", 0), nullptr);
    EXPECT_NEAR(edit->m_fOffset, 0.5f, 0.15f) << "the element's own offset";
    edit->UserClick(IDCANCEL);
    EXPECT_EQ(Doc().m_Objects.FindById(id), element);
    EXPECT_EQ(Doc().m_Objects.FindByNameAndGroup("RetentionOffset", "Calculated"), partner);
    EXPECT_EQ(Doc().m_Objects.FindByName("ContourLine", 0), nullptr);
    // (Undo of the finished lattice: the program test; the edit's Cancel has emptied the step.)
}
