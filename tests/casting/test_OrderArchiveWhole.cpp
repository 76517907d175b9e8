// An order archive opens only with every entry it names. Copies of a saved order without
// "Info2", without object entries, with both end-record counts lowered by one, or cut before
// their last entries and repaired into a sound zip, are refused naming what they lack, and the
// archive and the order index stay as they were. A save never replaces an order by less without
// the technician's word, and an order without objects saves and opens alike. An autosave loads
// only with every entry up to its last, the order's archive name.
#include <algorithm>
#include <string>
#include <vector>

#include "casting/orders/CCastOrderCommands.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tests/casting/OrderFixture.h"

namespace {

class OrderArchiveWholeTest : public OrderFixture {
protected:
    // An order of five objects (four meshes and a point cloud) with every order text, saved.
    void SaveFullOrder()
    {
        for (int i = 0; i < 4; ++i) {
            CObjTriMesh* mesh = MakeMesh(4 + i);
            mesh->SetName("Mesh" + std::to_string(i));
            Doc().AddObject(nullptr, mesh, 0);
        }
        auto* cloud = new CObjPtCloud();
        for (int i = 0; i < 3; ++i) {
            CQNLPt p;
            p.x = static_cast<float>(i);
            cloud->AddPoint(p);
        }
        cloud->SetName("Cloud");
        Doc().AddObject(nullptr, cloud, 0);
        OrderRecord order = Order("00042", "Ann Smith", "", 2);
        order.m_CreationDate = "01.02.2026";
        order.m_Dentist = "Dr. Who";
        order.m_Technician = "Tom";
        order.m_Comment = "Two clasps, one rest";
        Doc().m_Order = order;
        ASSERT_EQ(CCastIO().SaveOrder(), 0);
        m_Name = Doc().m_Order.m_ArchiveFileName;
        m_Saved = ContentOf(Doc());
        m_Archive = ReadBytes(InFolder(m_Name));
        m_Index = ReadBytes(InFolder("Index.tlb"));
    }

    // Opens the order's archive in a new run as Open Order does: the message shown, empty when
    // it opened.
    std::string OpenInNewRun()
    {
        Restart();
        HeadlessUI().Reset();
        if (CCastIO().OpenOrderFile(m_Name) == 0)
            return {};
        return HeadlessUI().m_Messages.empty() ? "(no message)" : HeadlessUI().m_Messages.back();
    }

    // The bytes of a sound zip of the entries.
    std::vector<unsigned char> ZipOf(const Entries& entries)
    {
        WriteArchive(InFolder("copy.zvc"), entries);
        return ReadBytes(InFolder("copy.zvc"));
    }

    std::string m_Name;
    OrderContent m_Saved;
    std::vector<unsigned char> m_Archive;
    std::vector<unsigned char> m_Index;
};

using Entries = OrderFixture::Entries;

Entries Without(const Entries& entries, const std::vector<std::string>& names)
{
    Entries kept;
    for (const auto& e : entries)
        if (std::find(names.begin(), names.end(), e.first) == names.end())
            kept.push_back(e);
    return kept;
}

// What survives a cut inside the named entry: the entries written before it.
Entries Before(const Entries& entries, const std::string& name)
{
    Entries kept;
    for (const auto& e : entries) {
        if (e.first == name)
            break;
        kept.push_back(e);
    }
    return kept;
}

// The archive cut a few bytes into the data of the named entry (after its local header).
std::vector<unsigned char> CutInside(const std::vector<unsigned char>& bytes, const std::string& name)
{
    for (size_t i = 0; i + 30 < bytes.size(); ++i) {
        if (bytes[i] != 'P' || bytes[i + 1] != 'K' || bytes[i + 2] != 3 || bytes[i + 3] != 4)
            continue;
        const size_t length = bytes[i + 26] | (bytes[i + 27] << 8);
        const size_t extra = bytes[i + 28] | (bytes[i + 29] << 8);
        if (std::string(bytes.begin() + i + 30, bytes.begin() + i + 30 + length) == name)
            return {bytes.begin(), bytes.begin() + i + 30 + length + extra + 5};
    }
    ADD_FAILURE() << "no local header of " << name;
    return bytes;
}

const std::vector<std::string> kSavedEntries = {"37Object0", "37Object1", "37Object2", "37Object3",
                                                "37Object4", "Info",      "Info2"};

} // namespace

TEST_F(OrderArchiveWholeTest, CopiesLackingAnEntryAreRefusedNamingItAndTouchNothing)
{
    SaveFullOrder();
    const Entries entries = ReadArchive(InFolder(m_Name));
    ASSERT_EQ(EntryNames(InFolder(m_Name)), kSavedEntries);

    struct Copy {
        std::string what;
        std::vector<unsigned char> bytes;
        std::vector<std::string> named; // what the message must say
    };
    const std::string info = "the order record \"Info\" (Job-ID, patient, technician, dates and state)";
    const std::string info2 =
        "\"Info2\" (dentist and comment, which the order index holds as \"Dr. Who\" and \"Two clasps, one rest\")";
    std::vector<Copy> copies = {
        {"without Info2", ZipOf(Without(entries, {"Info2"})), {"lacks " + info2}},
        {"without every object entry",
         ZipOf(Without(entries, {"37Object0", "37Object1", "37Object2", "37Object3", "37Object4"})),
         {"lacks the object entries \"37Object0\", \"37Object1\", \"37Object2\" and 2 more (5 of the 5 objects its "
          "order record names)"}},
    };
    for (int k = 0; k < 5; ++k) {
        const std::string entry = "37Object" + std::to_string(k);
        copies.push_back({"without " + entry,
                          ZipOf(Without(entries, {entry})),
                          {"lacks the object entry \"" + entry + "\" (1 of the 5 objects its order record names)"}});
    }
    std::vector<unsigned char> lowered = m_Archive;
    SetEndRecordCount(lowered, 6);
    copies.push_back({"both end-record counts lowered by one",
                      lowered,
                      {"has a damaged directory: its end record counts 6 entries",
                       "(the entry \"Info2\" and what may follow it are not counted)"}});
    // A file cut short does not open at all; repaired into a sound zip of what survived it
    // lacks the entries after the cut.
    const struct {
        const char* cut;
        std::vector<std::string> named;
    } cuts[] = {{"Info2", {"lacks " + info2}},
                {"Info", {"lacks " + info + " and " + info2}},
                {"37Object3", {"lacks " + info + " and " + info2}}};
    for (const auto& c : cuts) {
        WriteBytes(InFolder("cut.zvc"), CutInside(m_Archive, c.cut));
        std::string ofn;
        EXPECT_EQ(CCastIO().OpenOrderArchive(InFolder("cut.zvc"), ofn), -1) << "cut inside " << c.cut;
        copies.push_back({std::string("cut inside ") + c.cut + " and repaired", ZipOf(Before(entries, c.cut)), c.named});
    }

    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.what);
        WriteBytes(InFolder(m_Name), copy.bytes);
        const std::string message = OpenInNewRun();
        EXPECT_EQ(message.rfind("Error reading order!\nThe order archive \"" + m_Name + "\" ", 0), 0u) << message;
        for (const std::string& named : copy.named)
            EXPECT_NE(message.find(named), std::string::npos) << message;
        EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
        EXPECT_EQ(Doc().m_Order.m_JobId, "") << "no order record taken, so no save can follow";
        EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, "");
        EXPECT_EQ(ReadBytes(InFolder(m_Name)), copy.bytes) << "the archive is untouched";
        EXPECT_EQ(ReadBytes(InFolder("Index.tlb")), m_Index) << "the index record is untouched";
    }

    // The intact order opens identical.
    WriteBytes(InFolder(m_Name), m_Archive);
    EXPECT_EQ(OpenInNewRun(), "");
    EXPECT_TRUE(ContentOf(Doc()) == m_Saved);
}

TEST_F(OrderArchiveWholeTest, OlderSavesOpenWhenWholeAndAreRefusedForAGapOrAMissingRecord)
{
    SaveFullOrder();
    // "Info" as saves wrote it before it stated the number of object entries.
    Entries older = ReadArchive(InFolder(m_Name));
    for (auto& [name, bytes] : older)
        if (name == "Info")
            bytes.resize(bytes.size() - 4);
    WriteBytes(InFolder(m_Name), ZipOf(older));
    EXPECT_EQ(OpenInNewRun(), "");
    EXPECT_TRUE(ContentOf(Doc()) == m_Saved);

    const struct {
        std::vector<std::string> without;
        const char* named;
    } cases[] = {
        {{"37Object2"}, "lacks the object entry \"37Object2\" (1 of the 5 objects its entries are numbered up to)"},
        {{"Info2"}, "lacks \"Info2\" (dentist and comment, which the order index holds"},
        {{"Info"}, "lacks the order record \"Info\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        WriteBytes(InFolder(m_Name), ZipOf(Without(older, c.without)));
        const std::string message = OpenInNewRun();
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }

    // The oldest entry layout came before "Info2": without it such an archive opens, unless
    // the order index holds a dentist or a comment for it.
    std::vector<unsigned char> oldest;
    for (int32_t v : {7, 2, 1, 0, 2, 0xFF, 0x3F800000, 0, -1})
        PutInt(oldest, v);
    oldest.push_back(0);
    PutInt(oldest, 3);
    PutInt(oldest, 0);
    PutText(oldest, "Old");
    PutInt(oldest, 0); // no vertices
    PutInt(oldest, 0); // no triangles
    Entries oldestArchive = {{"OBJECT0", oldest}};
    for (const auto& e : older)
        if (e.first == "Info")
            oldestArchive.push_back(e);
    WriteArchive(InFolder("1600000000.zvc"), oldestArchive);
    m_Name = "1600000000.zvc";
    EXPECT_EQ(OpenInNewRun(), "");
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    OrderRecord indexed = Order("00042", "Ann Smith", m_Name);
    indexed.m_Comment = "keep me";
    AppendOrders({indexed});
    const std::string message = OpenInNewRun();
    EXPECT_NE(message.find("lacks \"Info2\" (dentist and comment, which the order index holds as \"\" and \"keep me\")"),
              std::string::npos)
        << message;
}

TEST_F(OrderArchiveWholeTest, AnAutosaveLoadsOnlyWithEveryEntryUpToItsArchiveName)
{
    SaveFullOrder();
    ASSERT_EQ(CCastIO().AutosaveOrder(), 0);
    const std::string autosave = InFolder("autosave.tmp");
    const Entries entries = ReadArchive(autosave);
    ASSERT_EQ(entries.back().first, "Ofn: " + m_Name);
    const std::vector<unsigned char> intact = ReadBytes(autosave);
    const struct {
        std::string without;
        const char* named;
    } cases[] = {
        {"Ofn: " + m_Name, "lacks the entry \"Ofn: \" with the order's archive name"},
        {"Info2", "lacks \"Info2\""},
        {"37Object4", "lacks the object entry \"37Object4\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.without);
        const std::vector<unsigned char> copy = ZipOf(Without(entries, {c.without}));
        WriteBytes(autosave, copy);
        Restart();
        CCastIO io;
        EXPECT_EQ(io.LoadAutosave(), -1);
        EXPECT_NE(io.m_ArchiveFault.find(c.named), std::string::npos) << io.m_ArchiveFault;
        EXPECT_EQ(Doc().m_Objects.GetCount(), 0);
        EXPECT_EQ(ReadBytes(autosave), copy) << "the autosave stays for another try";
    }
    WriteBytes(autosave, intact);
    Restart();
    ASSERT_EQ(CCastIO().LoadAutosave(), 0);
    EXPECT_EQ(ContentOf(Doc()).objects, m_Saved.objects);
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, m_Name);
}

TEST_F(OrderArchiveWholeTest, AnOrderWithoutObjectsSavesAndOpensAlike)
{
    OrderRecord order = Order("00077", "Empty Case", "", 1);
    order.m_Dentist = "Dr. No";
    order.m_Comment = "scans follow";
    Doc().m_Order = order;
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    m_Name = Doc().m_Order.m_ArchiveFileName;
    EXPECT_EQ(EntryNames(InFolder(m_Name)), (std::vector<std::string>{"Info", "Info2"}));
    const OrderContent saved = ContentOf(Doc());
    EXPECT_EQ(OpenInNewRun(), "");
    EXPECT_TRUE(ContentOf(Doc()) == saved);
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, m_Name);

    // The autosave of it, too.
    ASSERT_EQ(CCastIO().AutosaveOrder(), 0);
    Restart();
    ASSERT_EQ(CCastIO().LoadAutosave(), 0);
    EXPECT_EQ(Doc().m_Order.m_Comment, "scans follow");
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, m_Name);
}

TEST_F(OrderArchiveWholeTest, ASaveThatWouldLoseWhatTheArchiveHoldsAsksFirst)
{
    // Two objects without a dentist, saved and autosaved; then a third object and the dentist,
    // saved: the autosave is now older than the archive.
    Doc().AddObject(nullptr, MakeMesh(4), 0);
    Doc().AddObject(nullptr, MakeMesh(5), 0);
    Doc().m_Order = Order("00050", "Bea", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    ASSERT_EQ(CCastIO().AutosaveOrder(), 0);
    Doc().AddObject(nullptr, MakeMesh(6), 0);
    Doc().m_Order.m_Dentist = "Dr. Who";
    HeadlessUI().Reset();
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << "the archive is as this run wrote it";
    m_Name = Doc().m_Order.m_ArchiveFileName;
    const std::vector<unsigned char> archive = ReadBytes(InFolder(m_Name));
    const std::vector<unsigned char> index = ReadBytes(InFolder("Index.tlb"));

    // A new run takes the older autosave: saving it would lose the third object and the dentist.
    Restart();
    ASSERT_EQ(CCastIO().LoadAutosave(), 0);
    ASSERT_EQ(Doc().m_Objects.GetCount(), 2);
    const std::string question = "The order archive \"" + m_Name +
                                 "\" and its index record hold more than this order: saving replaces them and loses 1 "
                                 "of the 3 objects it holds and the dentist \"Dr. Who\".\nSave anyway?";
    HeadlessUI().Reset();
    HeadlessUI().m_Answers.push_back(IDNO);
    CCastOrderCommands().SaveOrder(Doc());
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{question}) << "no error after the technician's No";
    EXPECT_EQ(HeadlessUI().m_MessageTypes, std::vector<unsigned>{MB_YESNO | MB_ICONWARNING});
    EXPECT_EQ(ReadBytes(InFolder(m_Name)), archive);
    EXPECT_EQ(ReadBytes(InFolder("Index.tlb")), index);
    EXPECT_TRUE(Doc().m_bOrderModified) << "the recovered work stays unsaved";

    // Yes saves the recovered order as it is.
    HeadlessUI().Reset();
    HeadlessUI().m_Answers.push_back(IDYES);
    CCastOrderCommands().SaveOrder(Doc());
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{question});
    EXPECT_FALSE(Doc().m_bOrderModified);
    EXPECT_EQ(EntryNames(InFolder(m_Name)), (std::vector<std::string>{"37Object0", "37Object1", "Info", "Info2"}));
    EXPECT_EQ(IndexRecords().at(0).m_Dentist, "");

    // The run's own edits ask nothing: after its save, and in a new run after Open Order.
    Doc().m_Objects.DeleteById(Doc().m_Objects.GetFirst()->GetId());
    Doc().m_bOrderModified = true;
    HeadlessUI().Reset();
    CCastOrderCommands().SaveOrder(Doc());
    EXPECT_EQ(EntryNames(InFolder(m_Name)), (std::vector<std::string>{"37Object0", "Info", "Info2"}));
    ASSERT_EQ(OpenInNewRun(), "");
    Doc().m_Objects.DeleteById(Doc().m_Objects.GetFirst()->GetId());
    Doc().m_Order.m_Patient.clear();
    Doc().m_bOrderModified = true;
    CCastOrderCommands().SaveOrder(Doc());
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{});
    EXPECT_EQ(EntryNames(InFolder(m_Name)), (std::vector<std::string>{"Info", "Info2"}));
    EXPECT_EQ(IndexRecords().at(0).m_Patient, "");
}
