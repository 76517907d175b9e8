/*
 * Runs command 33115 with a scripted user and checks that the numbers typed into dialog 345 reach
 * the application's m_DravinOptions block on OK and leave it alone on Cancel. The table kTyped
 * ties each edit control to a text and to the member it must fill, so typing and reading back loop
 * over the same rows. Scripts are queued before OnCommand, because the dialog plays them while the
 * command runs. The last test needs no application and checks the dialog template's size and
 * texts.
 */
#include <algorithm>

#include "app/program/CDravinOptionsDlg.h"
#include "platform/CQNLDialogTemplate.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "scanmodules/dravin/DravinOptions.h"
#include "tests/app/AppFixture.h"

namespace {

class DravinOptionsCommand : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        HeadlessDialogs().Reset();
    }
};

// Control, the text typed, and how the value reads back from the settings block.
struct TypedSetting {
    int id;
    const char* text;
    // Exactly one of the two member pointers is set in each row. Read tests this one first and
    // otherwise follows intMember, so a row with both null would be undefined behaviour.
    float DravinOptions::*floatMember;
    int DravinOptions::*intMember;
    float expected;
};

// The values differ from one another and from the initial 0, so a number that lands in the wrong
// member is noticed.
const TypedSetting kTyped[] = {
    {CDravinOptionsDlg::IDC_RESOLUTION, "0.025", &DravinOptions::Resolution, nullptr, 0.025f},
    {CDravinOptionsDlg::IDC_WIDTH, "1280", nullptr, &DravinOptions::Width, 1280},
    {CDravinOptionsDlg::IDC_HEIGHT, "1024", nullptr, &DravinOptions::Height, 1024},
    {CDravinOptionsDlg::IDC_BORDER_FILTER, "4", nullptr, &DravinOptions::BorderFilter, 4},
    {CDravinOptionsDlg::IDC_OVERLAP, "12", nullptr, &DravinOptions::Overlap, 12},
    {CDravinOptionsDlg::IDC_XY_CALIBRATION, "5.5", &DravinOptions::XYCalibRadius, nullptr, 5.5f},
    {CDravinOptionsDlg::IDC_ROT_CALIBRATION, "7.25", &DravinOptions::RotCalibRadius, nullptr, 7.25f},
    {CDravinOptionsDlg::IDC_GUIDE_X, "-3", &DravinOptions::GuideDistX, nullptr, -3.0f},
    {CDravinOptionsDlg::IDC_GUIDE_Y, "8.5", &DravinOptions::GuideDistY, nullptr, 8.5f},
};

float Read(const DravinOptions& o, const TypedSetting& s)
{
    return s.floatMember ? o.*s.floatMember : static_cast<float>(o.*s.intMember);
}

} // namespace

TEST_F(DravinOptionsCommand, StartsAtZeroTakesTheValuesOnOKAndKeepsThemOnCancel)
{
    Start();
    // Compares addresses, not contents: both names must lead to one and the same block.
    EXPECT_EQ(&QnlDravinOptions(), &App().m_DravinOptions) << "the module reads the application's block";
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 345);
        EXPECT_EQ(d.GetWindowText(), "Dravin Einstellungen");
        for (const TypedSetting& s : kTyped) {
            // Float fields also show a plain "0", without decimals.
            EXPECT_EQ(d.GetDlgItemText(s.id), "0") << s.id;
            d.UserSetText(s.id, s.text);
        }
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(App().OnCommand(33115));
    for (const TypedSetting& s : kTyped)
        EXPECT_FLOAT_EQ(Read(App().m_DravinOptions, s), s.expected) << s.id;

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CDravinOptionsDlg::IDC_WIDTH), "1280") << "the dialog shows the block";
        // 99 is the expected value of no row, so any field taken over despite Cancel would fail
        // the check below.
        for (const TypedSetting& s : kTyped)
            d.UserSetText(s.id, "99");
        d.UserClick(IDCANCEL);
    });
    ASSERT_TRUE(App().OnCommand(33115));
    for (const TypedSetting& s : kTyped)
        EXPECT_FLOAT_EQ(Read(App().m_DravinOptions, s), s.expected) << "Cancel keeps " << s.id;
}

TEST_F(DravinOptionsCommand, TextThatIsNoNumberKeepsTheDialogOpen)
{
    Start();
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(CDravinOptionsDlg::IDC_HEIGHT, "abc");
        d.UserClick(IDOK);
        // The refused OK leaves the dialog up, so this same callback can correct the text and
        // click again.
        EXPECT_TRUE(d.IsWindow()) << "refused";
        d.UserSetText(CDravinOptionsDlg::IDC_HEIGHT, "480");
        d.UserClick(IDOK);
    });
    ASSERT_TRUE(App().OnCommand(33115));
    EXPECT_EQ(App().m_DravinOptions.Height, 480);
}

TEST(DravinOptionsTemplate, LabelsAndGroupsInTheirOwnSpelling)
{
    const CQNLDialogTemplate* t = QnlFindDialogTemplate(345);
    // Has to stop the test here, since the lines below dereference the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 134);
    EXPECT_EQ(t->cy, 225);
    std::vector<std::string> texts;
    for (const CQNLControlTemplate& c : t->controls)
        texts.push_back(c.text);
    // The escapes are the UTF-8 bytes of the umlauts. One literal is split after \x9C because the
    // letters "be" that follow are hex digits and would be read as part of the escape. Texts must
    // match in full, including the space at the end of the last one.
    for (const char* expected : {"Aufl\xC3\xB6sung:", "H\xC3\xB6he (Zeilen):", "\xC3\x9C" "berlappung:",
                                 "Breite (Spalten):", "Randfilter:", "XY-Kalibration:", "Rot-Kalibration:",
                                 "Abstand in X:", "Abstand in Y:", "Scandaten", "Zylinderradien",
                                 "F\xC3\xBChrungslinien "})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
}
