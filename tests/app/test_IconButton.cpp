// The icon button's drawing (positions of caption and icon, mnemonic, pressed, disabled and
// focus looks) through a recording device context, and its hover box on the headless dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/CIconButton.h"
#include "platform/CQNLDialog.h"

namespace {

enum { IDC_NEXT = 3001, IDC_BACK };
using K = CQNLControlKind;

const CQNLDialogTemplate kWizard{
    9301,
    "Wizard",
    200, // 300 pixels wide headless
    100,
    0,
    {
        {IDC_NEXT, K::kIconButton, "&Next", 10, 10, 60, 20, 0},
        {IDC_BACK, K::kIconButton, "", 80, 10, 60, 20, 0},
    },
};

// Records what a button draws; text extents are 7 x 14 pixels per character.
class CRecordingDC : public CQNLDrawContext {
public:
    struct Call {
        std::string what;
        int x = 0, y = 0, x1 = 0, y1 = 0;
        std::string text;
        COLORREF colour = 0;
    };
    void FillSolidRect(const CQNLRect& r, COLORREF c) override { m_Calls.push_back({"fill", r.left, r.top, r.right, r.bottom, "", c}); }
    void DrawPushFrame(const CQNLRect& r, bool pushed) override
    {
        m_Calls.push_back({pushed ? "frame-pushed" : "frame", r.left, r.top, r.right, r.bottom});
    }
    void SelectFont(const CQNLFont* font) override { m_pFont = font; }
    void GetTextExtent(const std::string& text, int& cx, int& cy) override
    {
        cx = 7 * static_cast<int>(text.size());
        cy = 14;
    }
    void TextOut(int x, int y, const std::string& t, COLORREF c) override { m_Calls.push_back({"text", x, y, 0, 0, t, c}); }
    void DrawDisabledText(int x, int y, const std::string& t) override { m_Calls.push_back({"grey", x, y, 0, 0, t}); }
    void DrawCentredText(const CQNLRect& r, const std::string& t, COLORREF c) override
    {
        m_Calls.push_back({"centred", r.left, r.top, r.right, r.bottom, t, c});
    }
    void DrawIcon(int x, int y, int id, int cx, int cy) override
    {
        m_Calls.push_back({"icon", x, y, cx, cy, std::to_string(id)});
    }
    void FrameRect(const CQNLRect& r, COLORREF c) override { m_Calls.push_back({"frame-rect", r.left, r.top, r.right, r.bottom, "", c}); }
    void DrawFocusRect(const CQNLRect& r) override { m_Calls.push_back({"focus", r.left, r.top, r.right, r.bottom}); }
    void Line(int x0, int y0, int x1, int y1, COLORREF c) override { m_Calls.push_back({"line", x0, y0, x1, y1, "", c}); }

    std::vector<Call> Find(const std::string& what) const
    {
        std::vector<Call> out;
        for (const Call& c : m_Calls)
            if (c.what == what)
                out.push_back(c);
        return out;
    }
    std::vector<Call> m_Calls;
    const CQNLFont* m_pFont = nullptr;
};

class IconButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dlg.Create());
        m_Dlg.MoveWindow(100, 50);
        ASSERT_TRUE(m_Next.SubclassDlgItem(IDC_NEXT, &m_Dlg));
    }
    // Draws the button into a 100 x 40 rectangle.
    CRecordingDC Draw(CIconButton& button, unsigned state = 0, CQNLRect rect = {0, 0, 100, 40})
    {
        CRecordingDC dc;
        button.DrawItem({&dc, rect, state, IDC_NEXT});
        return dc;
    }

    CQNLDialog m_Dlg{kWizard};
    CIconButton m_Next;
};

} // namespace

TEST_F(IconButton, CaptionAndIconPositions)
{
    // Caption "OK" is 14 x 14; the icon 16 x 16 in a 100 x 40 button.
    m_Dlg.SetDlgItemText(IDC_NEXT, "OK");
    m_Next.m_nIconWidth = m_Next.m_nIconHeight = 16;
    struct Case {
        int iconId, iconPos;
        CQNLScreenPoint text, icon;
    };
    const Case cases[] = {
        {7, 0, {51, 13}, {6, 12}},  // icon left
        {7, 1, {35, 13}, {78, 12}}, // icon right
        {7, 2, {43, 21}, {42, 6}},  // icon above
        {7, 3, {43, 5}, {42, 18}},  // icon below
        {0, 2, {43, 13}, {0, 0}},   // no icon: caption centred, whatever the position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("icon " + std::to_string(c.iconId) + " at position " + std::to_string(c.iconPos));
        m_Next.m_nIconId = c.iconId;
        m_Next.m_nIconPos = c.iconPos;
        const CRecordingDC dc = Draw(m_Next);
        const auto text = dc.Find("text");
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].text, "OK");
        EXPECT_EQ(text[0].x, c.text.x);
        EXPECT_EQ(text[0].y, c.text.y);
        EXPECT_EQ(text[0].colour, QnlGetSysColor(COLOR_BTNTEXT));
        const auto icon = dc.Find("icon");
        ASSERT_EQ(icon.size(), c.iconId ? 1u : 0u);
        if (c.iconId) {
            EXPECT_EQ(icon[0].x, c.icon.x);
            EXPECT_EQ(icon[0].y, c.icon.y);
            EXPECT_EQ(icon[0].x1, 16);
        }
        EXPECT_EQ(dc.Find("frame").size(), 1u);
        EXPECT_TRUE(dc.Find("line").empty()) << "no mnemonic, not pressed: no line";
    }

    // Without a caption the icon is centred; a size of 0 draws 32 and centres that.
    m_Dlg.SetDlgItemText(IDC_NEXT, "");
    m_Next.m_nIconId = 7;
    m_Next.m_nIconPos = 0;
    m_Next.m_nIconWidth = 0;
    m_Next.m_nIconHeight = 0;
    const CRecordingDC dc = Draw(m_Next, 0, {10, 20, 110, 60});
    const auto icon = dc.Find("icon");
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0].x, 10 + 34);
    EXPECT_EQ(icon[0].y, 20 + 4);
    EXPECT_EQ(icon[0].x1, 32);
    EXPECT_TRUE(dc.Find("text").empty());
}

TEST_F(IconButton, MnemonicPressedDisabledAndFocusLooks)
{
    // "&Next": drawn as "Next" (28 x 14) centred at (36, 13), "N" underlined in the text colour.
    m_Next.m_TextColor = 0x0000FF;
    CRecordingDC dc = Draw(m_Next);
    auto text = dc.Find("text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "Next");
    EXPECT_EQ(text[0].x, 36);
    auto lines = dc.Find("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x, 36);
    EXPECT_EQ(lines[0].x1, 43);
    EXPECT_EQ(lines[0].y, 13 + 13);
    EXPECT_EQ(lines[0].colour, 0x0000FFu);
    EXPECT_EQ(m_Next.GetLayout().mnemonic, 0);

    // Pressed: caption and icon one pixel right and down, sunken frame and pushed edges.
    m_Next.m_nIconId = 5;
    m_Next.m_nIconWidth = m_Next.m_nIconHeight = 16;
    const CRecordingDC up = Draw(m_Next);
    const CRecordingDC down = Draw(m_Next, ODS_SELECTED);
    EXPECT_EQ(down.Find("text")[0].x, up.Find("text")[0].x + 1);
    EXPECT_EQ(down.Find("text")[0].y, up.Find("text")[0].y + 1);
    EXPECT_EQ(down.Find("icon")[0].x, up.Find("icon")[0].x + 1);
    EXPECT_EQ(down.Find("icon")[0].y, up.Find("icon")[0].y + 1);
    EXPECT_EQ(down.Find("frame-pushed").size(), 1u);
    EXPECT_EQ(down.Find("line").size(), 5u) << "four pushed edges and the underline";

    // Disabled: grey caption without underline, the disabled icon (none when it has none).
    m_Next.m_nDisabledIconId = 6;
    dc = Draw(m_Next, ODS_DISABLED);
    EXPECT_TRUE(dc.Find("text").empty());
    ASSERT_EQ(dc.Find("grey").size(), 1u);
    EXPECT_EQ(dc.Find("grey")[0].text, "Next");
    EXPECT_TRUE(dc.Find("line").empty());
    ASSERT_EQ(dc.Find("icon").size(), 1u);
    EXPECT_EQ(dc.Find("icon")[0].text, "6");
    m_Next.m_nDisabledIconId = 0;
    EXPECT_TRUE(Draw(m_Next, ODS_DISABLED).Find("icon").empty());

    // Focus: dark frame on the rectangle and the focus frame 4 pixels inside; font selected.
    CQNLFont* font = new CQNLFont{"Arial", 12, 700};
    m_Next.m_pFont = font;
    dc = Draw(m_Next, ODS_FOCUS);
    ASSERT_EQ(dc.Find("focus").size(), 1u);
    EXPECT_EQ(dc.Find("focus")[0].x, 4);
    EXPECT_EQ(dc.Find("focus")[0].y1, 36);
    ASSERT_EQ(dc.Find("frame-rect").size(), 1u);
    EXPECT_EQ(dc.Find("frame-rect")[0].colour, QnlGetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(dc.m_pFont, font);
}

TEST_F(IconButton, HoverBoxFollowsThePointerAndStaysInsideTheDialog)
{
    // The dialog's window: (100, 50) to (400, 212); the button 90 x 32 pixels. "Hint" measures
    // 24 x 13 in the headless font, so the box is 28 x 17.
    m_Next.m_HoverText = "Hint";
    m_Next.OnNcHitTest({150, 80});
    EXPECT_FALSE(m_Next.m_bHoverShown) << "hover is off by default";
    EXPECT_FALSE(m_Dlg.GetTipBox().saved);

    m_Next.m_bHoverEnabled = 1;
    m_Next.OnNcHitTest({150, 80});
    ASSERT_TRUE(m_Next.m_bHoverShown);
    EXPECT_EQ(m_Dlg.GetCapture(), IDC_NEXT);
    const CQNLDialog::CQNLTipBox& box = m_Dlg.GetTipBox();
    EXPECT_TRUE(box.saved && box.drawn);
    EXPECT_EQ(box.text, "Hint");
    EXPECT_EQ(box.fill, 0x00FFFFu);
    EXPECT_EQ(box.pen, 0x000000u);
    EXPECT_EQ(box.rect.left, 50);
    EXPECT_EQ(box.rect.top, 30);
    EXPECT_EQ(box.rect.Width(), 28);
    EXPECT_EQ(box.rect.Height(), 17);

    // While shown, a further hit test keeps the box where it is; moves inside keep it.
    m_Next.OnNcHitTest({200, 90});
    m_Next.OnMouseMove({89, 31});
    EXPECT_TRUE(m_Next.m_bHoverShown);
    EXPECT_EQ(m_Dlg.GetTipBox().rect.left, 50);

    // Leaving the button gives the pixels back and releases the capture.
    m_Next.OnMouseMove({90, 10});
    EXPECT_FALSE(m_Next.m_bHoverShown);
    EXPECT_FALSE(m_Dlg.GetTipBox().saved);
    EXPECT_EQ(m_Dlg.GetCapture(), 0);

    // Near the right edge the box ends 5 pixels inside the dialog.
    m_Next.OnNcHitTest({390, 80});
    EXPECT_EQ(m_Dlg.GetTipBox().rect.right, 300 - 5);
    EXPECT_EQ(m_Dlg.GetTipBox().rect.left, 300 - 5 - 28);

    // Pressing the button takes the box away.
    Draw(m_Next, ODS_SELECTED);
    EXPECT_FALSE(m_Next.m_bHoverShown);
    EXPECT_FALSE(m_Dlg.GetTipBox().saved);

    // On another host window the box lands in that window's client pixels.
    CQNLDialog host{kWizard};
    ASSERT_TRUE(host.Create());
    host.MoveWindow(0, 0);
    m_Next.m_pHostWindow = &host;
    m_Next.OnNcHitTest({150, 80});
    EXPECT_EQ(host.GetTipBox().rect.left, 150);
    EXPECT_FALSE(m_Dlg.GetTipBox().saved);
    m_Next.OnMouseMove({-1, 0});
    EXPECT_FALSE(host.GetTipBox().saved);
}

TEST_F(IconButton, AttachesToKnownControlsAndDetachesWhenDestroyed)
{
    CIconButton none;
    EXPECT_FALSE(none.SubclassDlgItem(4711, &m_Dlg));
    EXPECT_FALSE(none.SubclassDlgItem(IDC_BACK, nullptr));
    EXPECT_EQ(m_Dlg.GetOwnerDraw(IDC_NEXT), &m_Next);
    {
        CIconButton back;
        ASSERT_TRUE(back.SubclassDlgItem(IDC_BACK, &m_Dlg));
        EXPECT_EQ(m_Dlg.GetOwnerDraw(IDC_BACK), &back);
    }
    EXPECT_EQ(m_Dlg.GetOwnerDraw(IDC_BACK), nullptr);
}
