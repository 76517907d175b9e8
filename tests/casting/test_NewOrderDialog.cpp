// The "Create Order" tool dialog on a headless session: its start values, the scan imports
// that gate OK, OK starting the order and Cancel discarding it.
#include <ctime>
#include <regex>

#include "casting/orders/CCastNewOrderDlg.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/casting/OrderFixture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using Dlg = CCastNewOrderDlg;

// Fixture for the order dialog: a test opens the tool with Open, feeds it scans through Import and
// reads the result from the shared document and application objects. Both STL files are written
// afresh for each test, so an import runs the real file reader and not a stub.
class NewOrderDialog : public OrderFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below write into the application object and
        // the folder m_Root.
        OrderFixture::SetUp();
        HeadlessDialogs().Reset();
        // Both values show up in the dialog: the counter 42 as job id "00042", the user name as
        // the preset technician. OK moves the counter to 43, Cancel leaves it at 42.
        App().m_nJobCounter = 42;
        App().m_UserName = "anna";
        // A closed sphere of 320 triangles with edges of several millimetres: the import's
        // preparation leaves it as it is.
        CObjTriMesh sphere;
        // Two subdivisions of an icosahedron give 20 * 4 * 4 = 320 triangles, the count the import
        // test expects back.
        MakeIcosphere(sphere, 2, 10.0f);
        m_Sphere = (m_Root / "sphere.stl").string();
        CQNLExportData exporter;
        ASSERT_EQ(exporter.WriteBinarySTL(m_Sphere, &sphere), 0);
        m_Broken = (m_Root / "broken.stl").string();
        // Five bytes hold the opening keyword of a text STL and no facet, and are shorter than the
        // 84 bytes a binary STL needs at least, so the reader has to fail on this file.
        WriteBytes(m_Broken, {'s', 'o', 'l', 'i', 'd'});
    }
    // Runs before the base class tears down, while the document the dialog works on is still
    // there. A test that closes the dialog itself must set m_pDlg to null, or IsWindow would be
    // called on a deleted object.
    void TearDown() override
    {
        // A test that leaves the tool open closes it like the user would.
        if (m_pDlg && m_pDlg->IsWindow())
            m_pDlg->UserClick(IDCANCEL);
        OrderFixture::TearDown();
    }
    Dlg& Open()
    {
        // Never deleted here: the dialog deletes itself when OK or Cancel closes it.
        m_pDlg = new Dlg();
        EXPECT_TRUE(m_pDlg->Create());
        return *m_pDlg;
    }
    // Clicks an import button with the file dialog answered by path (empty: cancelled).
    bool Import(int button, const std::string& path)
    {
        // The answer must be queued before the click, because the file dialog is answered while
        // the click is being handled. An empty list stands for Cancel, a list with one path for a
        // chosen file.
        HeadlessUI().m_FileDialogAnswers.push_back(path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path});
        return m_pDlg->UserClick(button);
    }
    // Counts over the whole object list, because a lookup by name gives one object and could not
    // reveal a duplicate.
    int CountNamed(const std::string& name)
    {
        int n = 0;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            n += o->GetName() == name;
        return n;
    }
    // Null both when no object has the name and when the object found is not a mesh.
    CObjTriMesh* Mesh(const std::string& name) { return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName(name)); }

    // Does not own the dialog; null before Open and after a test has closed the tool.
    Dlg* m_pDlg = nullptr;
    std::string m_Sphere, m_Broken;
};

} // namespace

TEST_F(NewOrderDialog, StartsWithTheNextJobIdTheUserAndTodayAndOKDisabled)
{
    // Taken before the dialog opens, and again afterwards, so that the creation date must match
    // one of the two days even if midnight falls between them.
    const std::time_t before = std::time(nullptr);
    Dlg& dlg = Open();
    EXPECT_EQ(Doc().m_nToolActive, 1) << "the dialog is the active tool";
    EXPECT_EQ(dlg.GetWindowText(), "Create Order");
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_JOBID), "00042");
    EXPECT_FALSE(dlg.IsDlgItemEnabled(Dlg::IDC_JOBID));
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_TECHNICIAN), "anna");
    EXPECT_FALSE(dlg.IsDlgItemEnabled(Dlg::IDC_DATE));
    // Today (the day the test started or, past midnight, the next one).
    std::tm a{}, b{};
    const std::time_t after = std::time(nullptr);
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    const std::string date = dlg.GetDlgItemText(Dlg::IDC_DATE);
    EXPECT_TRUE(date == Dlg::FormatCreationDate(a) || date == Dlg::FormatCreationDate(b)) << date;
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d\.\d\d\.\d{4})"))) << date;
    EXPECT_FALSE(dlg.IsDlgItemEnabled(IDOK));
    // A click on the disabled button reports false and must leave the window open.
    EXPECT_FALSE(dlg.UserClick(IDOK));
    EXPECT_TRUE(dlg.IsWindow());
}

TEST_F(NewOrderDialog, CreationDateIsDayMonthYearWithLeadingZeros)
{
    // The fields of std::tm are offsets: month 2 is March and year 124 is 1900 + 124 = 2024. The
    // second date has month 11 for December and year 99 for 1999.
    std::tm date{};
    date.tm_mday = 5;
    date.tm_mon = 2;
    date.tm_year = 124;
    EXPECT_EQ(Dlg::FormatCreationDate(date), "05.03.2024");
    date.tm_mday = 31;
    date.tm_mon = 11;
    date.tm_year = 99;
    EXPECT_EQ(Dlg::FormatCreationDate(date), "31.12.1999");
}

TEST_F(NewOrderDialog, ImportsGateOKAndReplaceTheirObject)
{
    Dlg& dlg = Open();
    // A cancelled file dialog changes nothing.
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, ""));
    // The import click itself still counts as handled, so the empty document is what shows that
    // nothing was loaded.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Import Working Model");

    // The antagonist and the wax-up alone do not allow OK.
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_ANTAGONIST, m_Sphere));
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WAXUP, m_Sphere));
    EXPECT_FALSE(dlg.IsDlgItemEnabled(IDOK));
    ASSERT_NE(Mesh("Wax-Up"), nullptr);
    EXPECT_EQ(Mesh("Wax-Up")->GetColor(), 0x81EBF0);
    EXPECT_EQ(Mesh("Antagonist")->GetColor(), CObjTriMesh().GetColor()) << "the mesh's own colour";
    EXPECT_EQ(Mesh("Antagonist")->GetGroupName(), "Imported");

    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, m_Sphere));
    ASSERT_NE(Mesh("WorkModel"), nullptr);
    EXPECT_EQ(Mesh("WorkModel")->m_Triangles.size(), 320u);
    EXPECT_EQ(Mesh("WorkModel")->GetGroupName(), "Imported");
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDOK));

    // A second working model that cannot be read: the first stays, and so does OK; the message
    // names the file and the reader's reason.
    CObjTriMesh* first = Mesh("WorkModel");
    // Cleared so that the single message expected below can only come from the broken file.
    HeadlessUI().m_Messages.clear();
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, m_Broken));
    EXPECT_EQ(CountNamed("WorkModel"), 1);
    // Compares pointers: the very same object must survive, not an equal one loaded again.
    EXPECT_EQ(Mesh("WorkModel"), first);
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDOK));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the reader's own wording after "Cause: " open.
    EXPECT_EQ(HeadlessUI().m_Messages[0].rfind("Error loading data!\n" + m_Broken + "\nCause: ", 0), 0u)
        << HeadlessUI().m_Messages[0];
    // A good one: exactly one working model, OK on.
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, m_Sphere));
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, m_Sphere));
    EXPECT_EQ(CountNamed("WorkModel"), 1);
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDOK));

    // A locked object of the name is not replaced.
    Mesh("Antagonist")->m_nEditLock = 1;
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_ANTAGONIST, m_Sphere));
    // The locked antagonist stays and the new scan is added beside it under the same name.
    EXPECT_EQ(CountNamed("Antagonist"), 2);
}

TEST_F(NewOrderDialog, OKStartsTheOrderAndAutosavesIt)
{
    Dlg& dlg = Open();
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, m_Sphere));
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_ANTAGONIST, m_Sphere));
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WAXUP, m_Sphere));
    // The typed texts carry blanks, a tab and a final line break at their ends. The record must
    // hold them trimmed, while the line break inside the comment survives.
    ASSERT_TRUE(dlg.UserSetText(Dlg::IDC_PATIENT, "  Abel Meyer "));
    ASSERT_TRUE(dlg.UserSetText(Dlg::IDC_DENTIST, "Dr. Gray\t"));
    ASSERT_TRUE(dlg.UserSetText(Dlg::IDC_TECHNICIAN, " bert"));
    ASSERT_TRUE(dlg.UserSetText(Dlg::IDC_COMMENT, "upper arch\r\nclasp on 26\r\n"));
    // Read before OK, since the dialog no longer exists afterwards.
    const std::string date = dlg.GetDlgItemText(Dlg::IDC_DATE);
    ASSERT_TRUE(dlg.UserClick(IDOK));
    m_pDlg = nullptr; // it deleted itself

    const OrderRecord& order = Doc().m_Order;
    EXPECT_EQ(order.m_nState, 1);
    EXPECT_EQ(order.m_JobId, "00042");
    EXPECT_EQ(order.m_Patient, "Abel Meyer");
    EXPECT_EQ(order.m_Dentist, "Dr. Gray");
    EXPECT_EQ(order.m_Technician, "bert");
    EXPECT_EQ(order.m_CreationDate, date);
    EXPECT_EQ(order.m_Comment, "upper arch\r\nclasp on 26");
    EXPECT_TRUE(order.m_ArchiveFileName.empty()) << "no archive before the first save";
    EXPECT_EQ(App().m_nJobCounter, 43);
    EXPECT_TRUE(Doc().m_bOrderModified);
    // Of the three scans only the working model is shown once the order has started.
    EXPECT_EQ(Mesh("WorkModel")->IsVisible(), 1);
    EXPECT_EQ(Mesh("Antagonist")->IsVisible(), 0);
    EXPECT_EQ(Mesh("Wax-Up")->IsVisible(), 0);
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, 0);
    EXPECT_EQ(Doc().m_nToolActive, 0);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());

    // The autosave holds the order: a new run loads it.
    ASSERT_TRUE(std::filesystem::exists(InFolder("autosave.tmp")));
    Restart();
    CCastIO io;
    ASSERT_EQ(io.LoadAutosave(), 0);
    EXPECT_EQ(Doc().m_Order.m_Patient, "Abel Meyer");
    EXPECT_EQ(Doc().m_Order.m_nState, 1);
    // The three imported scans come back along with the order data.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);
}

TEST_F(NewOrderDialog, CancelDiscardsTheImportedScansAndTheOrder)
{
    Dlg& dlg = Open();
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, m_Sphere));
    ASSERT_TRUE(dlg.UserSetText(Dlg::IDC_PATIENT, "Abel"));
    // Set by hand so that the check for false below proves that Cancel resets the flag, and not
    // merely that nothing had set it.
    Doc().m_bOrderModified = true;
    ASSERT_TRUE(dlg.UserClick(IDCANCEL));
    m_pDlg = nullptr;
    EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
    EXPECT_TRUE(Doc().m_Order.m_Patient.empty());
    EXPECT_EQ(Doc().m_Order.m_nState, 0);
    EXPECT_FALSE(Doc().m_bOrderModified);
    EXPECT_EQ(App().m_nJobCounter, 42);
    // Only OK writes the autosave, so a discarded order cannot come back at the next start.
    EXPECT_FALSE(std::filesystem::exists(InFolder("autosave.tmp")));
    EXPECT_EQ(HeadlessDialogs().m_nOpenModeless, 0);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

TEST_F(NewOrderDialog, ARealScanBecomesTheWorkingModel)
{
    QNL_REQUIRE_SHARED_DATA();
    Dlg& dlg = Open();
    ASSERT_TRUE(Import(Dlg::IDC_IMPORT_WORKMODEL, SharedDataPath("dental/lower_full_16k.stl")));
    ASSERT_NE(Mesh("WorkModel"), nullptr);
    // A lower bound instead of an exact count, so the test does not depend on how the import's
    // preparation changes a real scan.
    EXPECT_GT(Mesh("WorkModel")->m_Triangles.size(), 10000u);
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDOK));
}
