// The "Open Order" list on an order index fixture: the search mask, sorting by column, the
// chosen archive, deleting with Del, and Open Order opening the chosen archive.
#include "app/document/QnlOrderServices.h"
#include "casting/orders/CCastOpenOrderDlg.h"
#include "casting/orders/CCastOrderDialogs.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/casting/OrderFixture.h"
#include "tests/support/CTestObject.h"

namespace {

using Dlg = CCastOpenOrderDlg;

// Four orders that differ where filters and sorts could go wrong: upper and lower case in names, a
// blank before one Job-ID, a date that does not parse, and the states 0 to 3 once each. The tests
// name a row by its patient, so changing a record here changes the expected lists below.
class OpenOrderDialog : public OrderFixture {
protected:
    void SetUp() override
    {
        // The base runs first: the order folder and the document used below come from it.
        OrderFixture::SetUp();
        HeadlessDialogs().Reset();
        // The last argument is the state: 1 here, which the list shows as "Preparing".
        OrderRecord a = Order("00001", "Abel", "1.zvc", 1);
        a.m_CreationDate = "05.03.2024";
        a.m_Dentist = "Dr. Gray";
        a.m_Technician = "anna";
        a.m_Comment = "Cab crown";
        OrderRecord b = Order("00002", "ab", "2.zvc", 2);
        b.m_CreationDate = "31.12.2022";
        b.m_Dentist = "Dr. Brown";
        b.m_Technician = "Bert";
        // The blank before 00003 is wanted: the Job-ID mask has to trim it, while the sort by
        // Job-ID puts it ahead of the digits.
        OrderRecord c = Order(" 00003", "Cab", "3.zvc", 0);
        c.m_CreationDate = "01.02.2023";
        c.m_Dentist = "dr. green";
        c.m_Technician = "Anna";
        c.m_Comment = "bridge";
        OrderRecord d = Order("00010", "zoe", "4.zvc", 3);
        d.m_CreationDate = "unknown";
        AppendOrders({a, b, c, d});
        // Two bytes are enough for a file that can be deleted, but they are no readable zip. The
        // last test relies on that when it opens 1.zvc and expects an error.
        for (const char* name : {"1.zvc", "2.zvc", "3.zvc", "4.zvc"})
            WriteBytes(m_Folder / name, {'P', 'K'});
        Doc().m_Order.Clear();
    }

    // Runs the dialog; script acts as the user. Returns DoModal's result.
    int Run(const std::function<void(Dlg&)>& script)
    {
        // Queued before DoModal, which plays the script in place of a user. The cast is to a
        // reference, so any other dialog turning up here throws std::bad_cast instead of running
        // the script on it.
        HeadlessDialogs().m_ModalScript.push_back([script](CQNLDialog& d) { script(dynamic_cast<Dlg&>(d)); });
        Dlg dlg;
        const int result = dlg.DoModal();
        // Read after the dialog has closed but while the object still exists. It goes into a
        // member because the return value is already taken by the DoModal result.
        m_Selected = dlg.GetSelectedArchive();
        return result;
    }
    // The patients of the list rows, top to bottom.
    static std::vector<std::string> Rows(const Dlg& dlg, int column = Dlg::kColPatient)
    {
        // Reads the texts back from the list control, not from the order records, so filter, sort
        // and formatting are checked as they are displayed.
        std::vector<std::string> rows;
        for (int row = 0; row < dlg.GetCount(Dlg::IDC_ORDER_LIST); ++row)
            rows.push_back(dlg.GetItemText(Dlg::IDC_ORDER_LIST, row, column));
        return rows;
    }
    using Rows_t = std::vector<std::string>;

    // Archive name from the latest Run, overwritten by each one; empty after Cancel.
    std::string m_Selected;
};

} // namespace

TEST_F(OpenOrderDialog, ListsTheIndexInColumnsWithTheFirstRowMarked)
{
    Run([](Dlg& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Open Order");
        ASSERT_EQ(dlg.GetColumnCount(Dlg::IDC_ORDER_LIST), 7);
        const Rows_t titles = {"Job-ID", "Patient", "Creation Date", "Dentist", "Technician", "Processing State", "Comment"};
        EXPECT_EQ(dlg.FindControl(Dlg::IDC_ORDER_LIST)->columns, titles);
        // The first four positions equal the state numbers 0 to 3, so a box position can be
        // compared with a state directly; "All states" follows at position 4.
        const Rows_t states = {"Undefined", "Preparing", "Constructing", "Exported", "All states"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dlg.GetLBText(Dlg::IDC_MASK_STATE, i), states[i]);
        EXPECT_EQ(Rows(dlg), (Rows_t{"Abel", "ab", "Cab", "zoe"}));
        // Row 0 in full.
        EXPECT_EQ((Rows_t{dlg.GetItemText(Dlg::IDC_ORDER_LIST, 0, 0), dlg.GetItemText(Dlg::IDC_ORDER_LIST, 0, 2),
                          dlg.GetItemText(Dlg::IDC_ORDER_LIST, 0, 3), dlg.GetItemText(Dlg::IDC_ORDER_LIST, 0, 4),
                          dlg.GetItemText(Dlg::IDC_ORDER_LIST, 0, 5), dlg.GetItemText(Dlg::IDC_ORDER_LIST, 0, 6)}),
                  (Rows_t{"00001", "05.03.2024", "Dr. Gray", "anna", "Preparing", "Cab crown"}));
        EXPECT_EQ(dlg.GetCurSel(Dlg::IDC_ORDER_LIST), 0);
        EXPECT_TRUE(dlg.IsDlgItemEnabled(IDOK));
        // The columns share the list's width; the last takes the rest.
        int sum = 0;
        for (int c = 0; c < 7; ++c)
            sum += dlg.GetColumnWidth(Dlg::IDC_ORDER_LIST, c);
        EXPECT_EQ(sum, dlg.GetListClientWidth(Dlg::IDC_ORDER_LIST));
        // Integer division: for a client width of 500, column 0 gets 71. If the first six columns
        // take 71 each, that is 426, and the last needs 74 for the sum above to match.
        EXPECT_EQ(dlg.GetColumnWidth(Dlg::IDC_ORDER_LIST, 0), dlg.GetListClientWidth(Dlg::IDC_ORDER_LIST) / 7);
        dlg.UserClick(IDCANCEL);
    });
}

TEST_F(OpenOrderDialog, SearchMaskFiltersByEachFieldAndClearFieldsShowsAll)
{
    struct Case {
        int id;
        const char* mask;
        Rows_t patients;
    };
    // Each field has its own rule. Job-ID must match whole; patient, dentist and technician match
    // from the beginning without regard to case, so "AB" finds "Abel" and "ab" but not "Cab"; a
    // date matches by its numbers, so "5.3.2024" finds "05.03.2024"; a comment matches anywhere,
    // as "ab" does inside "Cab crown".
    const Case cases[] = {
        {Dlg::IDC_MASK_JOBID, "00002", {"ab"}},
        {Dlg::IDC_MASK_JOBID, " 00003 ", {"Cab"}}, // both sides trimmed
        {Dlg::IDC_MASK_JOBID, "0000", {}},         // the whole Job-ID, not its beginning
        {Dlg::IDC_MASK_PATIENT, "AB", {"Abel", "ab"}},
        {Dlg::IDC_MASK_DENTIST, "dr. g", {"Abel", "Cab"}},
        {Dlg::IDC_MASK_TECHNICIAN, "An", {"Abel", "Cab"}},
        {Dlg::IDC_MASK_DATE, "5.3.2024", {"Abel"}},
        {Dlg::IDC_MASK_DATE, "03.2024", {"Abel", "ab", "Cab", "zoe"}}, // not three numbers: no filter
        {Dlg::IDC_MASK_COMMENT, "ab", {"Abel"}},                       // anywhere in the comment
        {Dlg::IDC_MASK_COMMENT, "RIDG", {"Cab"}},
    };
    Run([&cases](Dlg& dlg) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("mask ") + std::to_string(c.id) + " '" + c.mask + "'");
            ASSERT_TRUE(dlg.UserSetText(c.id, c.mask));
            EXPECT_EQ(Rows(dlg), c.patients);
            EXPECT_EQ(dlg.IsDlgItemEnabled(IDOK), !c.patients.empty());
            // Filling the list anew marks its first row. With no rows the selection is -1 and OK
            // is disabled, so the two checks belong together.
            EXPECT_EQ(dlg.GetCurSel(Dlg::IDC_ORDER_LIST), c.patients.empty() ? -1 : 0);
            // Clearing after each case keeps masks from adding up, as they would otherwise combine
            // with the next one.
            ASSERT_TRUE(dlg.UserClick(Dlg::IDC_CLEAR_FIELDS));
            EXPECT_EQ(dlg.GetDlgItemText(c.id), "");
            EXPECT_EQ(Rows(dlg).size(), 4u);
        }
        // The state box: a state shows its orders, "All states" and no selection all of them.
        const std::pair<int, Rows_t> states[] = {{0, {"Cab"}}, {2, {"ab"}}, {3, {"zoe"}}, {4, {"Abel", "ab", "Cab", "zoe"}}};
        for (const auto& [position, patients] : states) {
            ASSERT_TRUE(dlg.UserSelect(Dlg::IDC_MASK_STATE, position));
            EXPECT_EQ(Rows(dlg), patients) << "state box position " << position;
        }
        // Masks combine.
        dlg.UserSelect(Dlg::IDC_MASK_STATE, 1);
        // "anna" alone would leave Abel and Cab. Cab has state 0, so with "Preparing" chosen as
        // well just Abel remains.
        dlg.UserSetText(Dlg::IDC_MASK_TECHNICIAN, "anna");
        EXPECT_EQ(Rows(dlg), (Rows_t{"Abel"}));
        dlg.UserClick(Dlg::IDC_CLEAR_FIELDS);
        // Clearing removes the selection instead of choosing "All states"; both list every order.
        EXPECT_EQ(dlg.GetCurSel(Dlg::IDC_MASK_STATE), -1);
        EXPECT_EQ(Rows(dlg).size(), 4u);
        dlg.UserClick(IDCANCEL);
    });
}

TEST_F(OpenOrderDialog, HeaderClicksSortAscendingThenAlternate)
{
    Run([](Dlg& dlg) {
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient);
        EXPECT_EQ(Rows(dlg), (Rows_t{"ab", "Abel", "Cab", "zoe"}));
        // The column number plus one, negative when descending: patient is column 1, hence 2 and
        // then -2. Without the added one, column 0 could not carry a sign.
        EXPECT_EQ(dlg.GetLastSort(), 2);
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient);
        EXPECT_EQ(Rows(dlg), (Rows_t{"zoe", "Cab", "Abel", "ab"}));
        EXPECT_EQ(dlg.GetLastSort(), -2);
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient);
        EXPECT_EQ(Rows(dlg), (Rows_t{"ab", "Abel", "Cab", "zoe"}));

        // Dates by year, month, day; a date that does not parse against one that does
        // compares as text ("unknown" after the digits).
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColDate);
        // As plain text 01.02.2023 would come before 31.12.2022; the year decides first, so 2022
        // leads.
        EXPECT_EQ(Rows(dlg, Dlg::kColDate), (Rows_t{"31.12.2022", "01.02.2023", "05.03.2024", "unknown"}));
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColDate);
        EXPECT_EQ(Rows(dlg, Dlg::kColDate), (Rows_t{"unknown", "05.03.2024", "01.02.2023", "31.12.2022"}));
        // States as numbers; each column keeps its own direction.
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColState);
        // By name "Constructing" would come first; the order here is that of the state numbers 0,
        // 1, 2, 3.
        EXPECT_EQ(Rows(dlg, Dlg::kColState), (Rows_t{"Undefined", "Preparing", "Constructing", "Exported"}));
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient);
        // Patient was last sorted ascending, so this click makes it descending, although date and
        // state were sorted in between.
        EXPECT_EQ(Rows(dlg), (Rows_t{"zoe", "Cab", "Abel", "ab"})) << "the patient column's second click";
        dlg.UserClick(IDCANCEL);
    });
}

TEST_F(OpenOrderDialog, OKAndDoubleClickReturnTheRowsArchiveAfterSorting)
{
    EXPECT_EQ(Run([](Dlg& dlg) {
                  dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient);
                  dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient); // zoe, Cab, Abel, ab
                  dlg.UserSelect(Dlg::IDC_ORDER_LIST, 1);
                  dlg.UserClick(IDOK);
              }),
              IDOK);
    // Row 1 is Cab after the sort. Row 1 of the unsorted index is "ab" with 2.zvc, so this fails
    // if the row number is looked up in index order.
    EXPECT_EQ(m_Selected, "3.zvc");

    EXPECT_EQ(Run([](Dlg& dlg) {
                  dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColJobId);
                  // A blank (32) sorts before "0" (48), so the rows are " 00003", "00001",
                  // "00002", "00010", and row 3 is zoe.
                  dlg.UserDoubleClick(Dlg::IDC_ORDER_LIST, 3); // " 00003" sorts first: 00010 last
              }),
              IDOK);
    EXPECT_EQ(m_Selected, "4.zvc");

    EXPECT_EQ(Run([](Dlg& dlg) { dlg.UserClick(IDCANCEL); }), IDCANCEL);
    // Row 0 was marked when the dialog opened, yet Cancel must not hand out its archive.
    EXPECT_EQ(m_Selected, "");
    // Without a marked row OK does nothing.
    Run([](Dlg& dlg) {
        dlg.SetCurSel(Dlg::IDC_ORDER_LIST, -1);
        // Called directly, so the check reaches the handler itself whatever state the button is
        // in.
        dlg.OnOK();
        EXPECT_TRUE(dlg.IsWindow());
        dlg.UserClick(IDCANCEL);
    });
    EXPECT_EQ(m_Selected, "");
}

TEST_F(OpenOrderDialog, DelAsksAndDeletesTheMarkedOrderKeepingTheSort)
{
    Run([this](Dlg& dlg) {
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient);
        dlg.UserColumnClick(Dlg::IDC_ORDER_LIST, Dlg::kColPatient); // descending
        dlg.UserSelect(Dlg::IDC_ORDER_LIST, 1);                     // Cab
        // With the focus in an edit field Del would normally erase text there; the dialog has to
        // take the key first.
        dlg.GotoDlgCtrl(Dlg::IDC_MASK_PATIENT);

        // No: nothing happens; Del is taken by the dialog either way.
        HeadlessUI().m_Answers = {IDNO};
        EXPECT_TRUE(dlg.UserKey(VK_DELETE));
        EXPECT_EQ(HeadlessUI().m_Messages, (Rows_t{"Do you really want to delete this order?"}));
        EXPECT_EQ(Rows(dlg).size(), 4u);
        EXPECT_TRUE(std::filesystem::exists(InFolder("3.zvc")));

        HeadlessUI().m_Answers = {IDYES};
        EXPECT_TRUE(dlg.UserPreviewKey(VK_DELETE));
        EXPECT_EQ(Rows(dlg), (Rows_t{"zoe", "Abel", "ab"})) << "still descending by patient";
        EXPECT_EQ(IndexNames(), (Rows_t{"1.zvc", "2.zvc", "4.zvc"}));
        EXPECT_FALSE(std::filesystem::exists(InFolder("3.zvc")));
        // After deleting, Abel, first in the index, is marked. The descending sort then puts zoe
        // above it, and the mark follows the order to row 1 instead of staying on row 0.
        EXPECT_EQ(dlg.GetCurSel(Dlg::IDC_ORDER_LIST), 1) << "the first order of the index, marked, moved with the sort";

        // Other keys are left to the controls.
        EXPECT_FALSE(dlg.UserPreviewKey('A'));
        dlg.UserClick(IDCANCEL);
    });
}

TEST_F(OpenOrderDialog, MissingOrBrokenIndexGivesAnEmptyListWithOKDisabled)
{
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "index of two bytes" : "no index");
        // Removing a file that does not exist is no error, so this also works in the second pass.
        std::filesystem::remove(InFolder("Index.tlb"));
        if (broken)
            WriteBytes(m_Folder / "Index.tlb", {0x65, 0x07});
        Run([](Dlg& dlg) {
            EXPECT_EQ(dlg.GetCount(Dlg::IDC_ORDER_LIST), 0);
            EXPECT_FALSE(dlg.IsDlgItemEnabled(IDOK));
            // Del without a row asks nothing.
            EXPECT_TRUE(dlg.UserKey(VK_DELETE));
            EXPECT_TRUE(HeadlessUI().m_Messages.empty());
        });
    }
}

TEST_F(OpenOrderDialog, CompareOrdersTable)
{
    OrderRecord x, y;
    // The items point to x and y, so the texts assigned in the loop below are what a and b
    // compare; both records must outlive them.
    const Dlg::COrderItem a{&x, 0}, b{&y, 1};
    struct Case {
        int column;
        const char* x;
        const char* y;
        int sign;
    };
    const Case cases[] = {
        {Dlg::kColPatient, "abel", "ABEL", 0},
        {Dlg::kColPatient, "Abel", "abe", 1},
        {Dlg::kColDentist, "gray", "Green", -1},
        {Dlg::kColDate, "31.12.2022", "01.02.2023", -1},
        {Dlg::kColDate, "1.2.2023", "01.02.2023", 0},
        {Dlg::kColDate, "5.3.2024", "05.02.2024", 1},
        {Dlg::kColDate, "n/a", "01.02.2023", 1}, // as texts
        {Dlg::kColComment, "B", "a", 1},
    };
    // A comparison may return any positive or negative number; this reduces it to 1, 0 or -1, for
    // example -7 to 0 - 1 = -1.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        // All four text fields get the same text, so the column number alone decides which rule
        // applies.
        x.m_Patient = x.m_Dentist = x.m_CreationDate = x.m_Comment = c.x;
        y.m_Patient = y.m_Dentist = y.m_CreationDate = y.m_Comment = c.y;
        EXPECT_EQ(sign(Dlg::CompareOrders(a, b, c.column)), c.sign);
        // Descending must be the exact mirror, with equal orders still giving 0.
        EXPECT_EQ(sign(Dlg::CompareOrdersDescending(a, b, c.column)), -c.sign);
    }
    x.m_nState = 3;
    y.m_nState = 1;
    EXPECT_GT(Dlg::CompareOrders(a, b, Dlg::kColState), 0);
}

TEST_F(OpenOrderDialog, OpenOrderOpensTheChosenArchiveOrLeavesTheDocumentEmpty)
{
    QnlInstallOrderDialogs();
    // A saved order of one object (its first save appends it to the index as the fifth).
    auto* model = new CTestObject("FixedModel", "Calculated");
    Doc().AddObject(nullptr, model, 0);
    // The archive name is left empty, so SaveOrder has to choose one.
    Doc().m_Order = Order("00011", "Ida", "", 2);
    {
        CCastIO io;
        ASSERT_EQ(io.SaveOrder(), 0);
    }
    // Copied now, because opening an order later replaces the document's record.
    const std::string archive = Doc().m_Order.m_ArchiveFileName;
    // With the document emptied, an object found later must have come from the archive.
    Doc().DeleteAllObjects();

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    {
        CCastIO io;
        io.OpenOrder();
    }
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        // The mask leaves Ida's order as the single row, so row 0 is the fifth order of the index.
        d.UserSetText(Dlg::IDC_MASK_PATIENT, "ida");
        d.UserDoubleClick(Dlg::IDC_ORDER_LIST, 0);
    });
    {
        CCastIO io;
        io.OpenOrder();
    }
    ASSERT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_EQ(Doc().m_Objects.GetFirst()->GetName(), "FixedModel");
    EXPECT_EQ(Doc().m_Order.m_Patient, "Ida");
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, archive);
    EXPECT_FALSE(Doc().m_bOrderModified);

    // An archive that cannot be read: "Error reading order!" and an empty document.
    Doc().DeleteAllObjects();
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        d.UserSetText(Dlg::IDC_MASK_PATIENT, "abel");
        // Filtering has already marked Abel's row, so OK works without a selection; it leads to
        // the two-byte 1.zvc.
        d.UserClick(IDOK);
    });
    {
        CCastIO io;
        io.OpenOrder();
    }
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    // Ida's record from the earlier opening must be gone too, not just the objects.
    EXPECT_TRUE(Doc().m_Order.m_Patient.empty());
    EXPECT_EQ(HeadlessUI().m_Messages, (Rows_t{"Error reading order!\nThe order archive \"1.zvc\" cannot be opened: "
                                               "the archive is missing or no zip archive."}));
}
