/*
 * Saves orders through CCastIO, reads them back and compares the result with what was stored, down
 * to single fields and bytes. Each object of the document becomes a numbered entry, the order
 * record goes into "Info" and "Info2", and a normal save also lists the archive in the index,
 * while an autosave leaves the index alone and notes the archive name in an "Ofn: " entry.
 * Restart() stands between writing and reading, so nothing can be left over in the document. Older
 * and damaged archives are put together by hand from entry bytes, to check that a read either
 * succeeds completely or changes nothing.
 */
#include <cstdlib>
#include <memory>
#include <set>

#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjSphere.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CFile.h"
#include "platform/CQNLZipArchive.h"
#include "tests/casting/OrderFixture.h"
#include "app/document/QnlOrderServices.h"
#include "casting/orders/CCastOrderCommands.h"
#include "tests/support/ObjectIds.h"

namespace {

using OrderArchiveTest = OrderFixture;

// Makes the "Info" entry for archives put together by hand. The object count is left unstated, so
// the same record fits an archive with any number of object entries.
std::vector<unsigned char> InfoEntry(const std::string& job, const std::string& patient, int state)
{
    OrderRecord order;
    order.m_JobId = job;
    order.m_Patient = patient;
    order.m_nState = state;
    std::vector<unsigned char> bytes;
    CCastIO::BuildInfoRecord(bytes, order, CCastIO::kObjectsNotStated); // as older saves wrote it
    return bytes;
}

// A fixed second record to go with InfoEntry. Its texts are not compared by any test here; it just
// has to be well formed.
std::vector<unsigned char> Info2Entry()
{
    std::vector<unsigned char> bytes;
    CCastIO::BuildInfo2Record(bytes, "Dr. Info", "");
    return bytes;
}

} // namespace

TEST_F(OrderArchiveTest, SavedOrderReopensWithEveryObjectFieldAndTheOrderRecord)
{
    CQNLDoc& doc = Doc();
    // MakeMesh(n) gives n vertices and n - 2 triangles: 5 and 3 here, 3 and 1 for the reduced mesh
    // below.
    CObjTriMesh* mesh = MakeMesh(5);
    doc.AddObject(nullptr, mesh, 0);
    mesh->SetName("WorkModel");
    mesh->SetGroupName("Imported");
    mesh->SetLinkTag("1700000000_tag");
    // Set after AddObject, which gives an object an id of its own. The gaps between 10, 20 and 30
    // show that stored ids are restored instead of being counted anew.
    mesh->SetId(10);
    mesh->SetVisible(0);
    mesh->SetColor(0x81EBF0);
    mesh->SetColorIndex(3);
    mesh->SetPointSize(2.5f);
    mesh->SetDisplayMode(CQNLObject::kWireframe);
    mesh->m_DisplayFlags = 4;
    mesh->m_nColorMode = 1;
    mesh->m_nScanId = 7;
    mesh->m_nEditLock = 1;
    mesh->m_bVertexColors = true;
    // The negative number shows that the values keep their sign through the file.
    mesh->m_Attributes = {1, -2, 3};
    mesh->m_ConstructionRecord.m_nElementType = 5;
    mesh->m_ConstructionRecord.m_nVersion = 2;
    mesh->m_ConstructionRecord.m_Data = {9, 8, 7};
    mesh->SetReducedMesh(MakeMesh(3));

    auto* cloud = new CObjPtCloud();
    for (int i = 0; i < 3; ++i) {
        CQNLPt p;
        // States run -1, 0, 1 and must come back. The colour is set to something other than the
        // default on purpose, since a point cloud is expected to lose it.
        p.x = 1.0f + i, p.nz = 1.0f, p.state = i - 1, p.colour = 0xFF0000;
        cloud->AddPoint(p);
    }
    doc.AddObject(nullptr, cloud, 0);
    cloud->SetName(""); // the name field then begins with the separator
    cloud->SetLinkTag("tail");
    cloud->SetId(20);

    auto* sphere = new CObjSphere(0);
    sphere->SetRadius(4.25f);
    doc.AddObject(nullptr, sphere, 0);
    sphere->SetName("Ball");
    sphere->SetId(30);

    // The empty archive name makes this a first save: SaveOrder picks the name, writes it into the
    // record and adds the order to the index.
    doc.m_Order = Order("00042", "Ann", "");
    doc.m_Order.m_CreationDate = "05.03.2024";
    doc.m_Order.m_Dentist = "Dr B";
    doc.m_Order.m_Technician = "Tom";
    doc.m_Order.m_Comment = "upper jaw";
    CCastIO io;
    ASSERT_EQ(io.SaveOrder(), 0);
    // A copy, because Restart below discards the document that holds the name.
    const std::string name = doc.m_Order.m_ArchiveFileName;
    EXPECT_EQ(EntryNames(InFolder(name)),
              (std::vector<std::string>{"37Object0", "37Object1", "37Object2", "Info", "Info2"}));
    EXPECT_FALSE(doc.m_Order.m_SaveTime.empty());
    EXPECT_NE(doc.m_Order.m_SaveTime.find("o'clock"), std::string::npos);
    EXPECT_EQ(IndexNames(), std::vector<std::string>{name});

    Restart();
    CCastIO reader;
    // Takes the bare file name within the order folder, whereas OpenOrderArchive in the tests
    // below is given a full path.
    ASSERT_EQ(reader.OpenOrderFile(name), 0);
    CQNLDoc& again = Doc();
    EXPECT_EQ(again.m_Order.m_JobId, "00042");
    EXPECT_EQ(again.m_Order.m_Patient, "Ann");
    EXPECT_EQ(again.m_Order.m_CreationDate, "05.03.2024");
    EXPECT_EQ(again.m_Order.m_Dentist, "Dr B");
    EXPECT_EQ(again.m_Order.m_Technician, "Tom");
    EXPECT_EQ(again.m_Order.m_Comment, "upper jaw");
    EXPECT_EQ(again.m_Order.m_nState, 1);
    EXPECT_EQ(again.m_Order.m_ArchiveFileName, name);
    EXPECT_FALSE(again.m_bOrderModified);
    ASSERT_EQ(again.m_Objects.GetCount(), 3);

    // Objects come back in the order they were added, so GetFirst and GetNext reach mesh, cloud
    // and sphere in turn.
    auto* m = dynamic_cast<CObjTriMesh*>(again.m_Objects.GetFirst());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetId(), 10);
    EXPECT_EQ(m->GetName(), "WorkModel");
    EXPECT_EQ(m->GetLinkTag(), "1700000000_tag");
    EXPECT_EQ(m->GetGroupName(), "Imported");
    EXPECT_EQ(m->IsVisible(), 0);
    EXPECT_EQ(m->GetColor(), 0x81EBF0);
    EXPECT_EQ(m->GetColorIndex(), 3);
    EXPECT_FLOAT_EQ(m->GetPointSize(), 2.5f);
    EXPECT_EQ(m->GetDisplayMode(), CQNLObject::kWireframe);
    EXPECT_EQ(m->m_DisplayFlags, 4);
    EXPECT_EQ(m->m_nColorMode, 1);
    EXPECT_EQ(m->m_nScanId, 7);
    EXPECT_EQ(m->m_nEditLock, 1);
    EXPECT_TRUE(m->m_bVertexColors);
    EXPECT_EQ(m->m_Attributes, (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(m->m_ConstructionRecord.m_nElementType, 5);
    EXPECT_EQ(m->m_ConstructionRecord.m_nVersion, 2);
    EXPECT_EQ(m->m_ConstructionRecord.m_Data, (std::vector<uint8_t>{9, 8, 7}));
    ASSERT_EQ(m->GetNumPoints(), 5);
    ASSERT_EQ(m->GetNumTriangles(), 3);
    // Vertex 4 and triangle 2 are the last of their arrays, so a read that stops early or slips by
    // a few bytes shows up here.
    EXPECT_FLOAT_EQ(m->m_Points[4].z, 8.0f);
    EXPECT_EQ(m->m_Points[3].state, 103);
    EXPECT_EQ(m->m_Points[3].colour, 0x102033) << "mesh vertex colours survive";
    EXPECT_EQ(m->m_Triangles[2].v[2], 4);
    EXPECT_EQ(m->m_Triangles[2].flag, -2);
    ASSERT_NE(m->GetReducedMesh(), nullptr);
    EXPECT_EQ(m->GetReducedMesh()->GetNumTriangles(), 1);

    auto* c = dynamic_cast<CObjPtCloud*>(m->GetNext());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetId(), 20);
    EXPECT_EQ(c->GetName(), "");
    EXPECT_EQ(c->GetLinkTag(), "tail");
    ASSERT_EQ(c->GetNumPoints(), 3);
    EXPECT_FLOAT_EQ(c->m_Points[2].x, 3.0f);
    EXPECT_FLOAT_EQ(c->m_Points[2].nz, 1.0f);
    EXPECT_EQ(c->m_Points[0].state, -1);
    EXPECT_EQ(c->m_Points[0].colour, 0xC0C0C0) << "point-cloud colours are not stored";

    auto* s = dynamic_cast<CObjSphere*>(c->GetNext());
    ASSERT_NE(s, nullptr) << "other kinds keep their own record";
    EXPECT_FLOAT_EQ(s->GetRadius(), 4.25f);
    EXPECT_EQ(s->GetLinkTag(), "");

    auto* added = new CObjPtCloud();
    again.AddObject(nullptr, added, 0);
    // The highest stored id is 30. Restarting the count at a lower number could give two objects
    // the same id.
    EXPECT_EQ(added->GetId(), 31) << "the next id continues after the highest stored one";
}

// A stored id beyond the bound is given a new one, so the id counter keeps to its range; the
// bound itself is kept.
TEST_F(OrderArchiveTest, StoredIdsBeyondTheBoundAreRenumbered)
{
    const int bound = CQNLDataStructure::kMaxStoredId;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> entries;
    // The largest int, one above the bound and the bound itself: the first two must be replaced
    // and the third kept.
    for (const int id : {2147483647, bound + 1, bound}) {
        // Owned here because these meshes never enter a document; they serve just to produce entry
        // bytes.
        const std::unique_ptr<CObjTriMesh> mesh(MakeMesh(3));
        mesh->SetId(id);
        mesh->SetName("M" + std::to_string(id));
        std::vector<unsigned char> bytes;
        CCastIO::BuildObjectEntry(bytes, mesh.get());
        entries.emplace_back("37Object" + std::to_string(entries.size()), bytes);
    }
    entries.emplace_back("Info", InfoEntry("00001", "Ids", 1));
    entries.emplace_back("Info2", Info2Entry());
    WriteArchive(InFolder("ids.zvc"), entries);
    std::string ofn;
    ASSERT_EQ(CCastIO().OpenOrderArchive(InFolder("ids.zvc"), ofn), 0);
    ASSERT_EQ(Doc().m_Objects.GetCount(), 3);
    ASSERT_NE(Doc().m_Objects.FindById(bound), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(bound)->GetName(), "M" + std::to_string(bound));
    // The set is sorted, so its first and last elements are the lowest and highest id. Together
    // with the bound being in use, this shows that the replaced ids lie below it.
    const std::set<int> ids = DistinctObjectIds(Doc().m_Objects);
    EXPECT_GE(*ids.begin(), 0);
    EXPECT_LE(*ids.rbegin(), bound);
    auto* added = new CObjPtCloud();
    Doc().AddObject(nullptr, added, 0);
    // New objects may go past the bound, which limits just the ids taken from a file. Had
    // 2147483647 been accepted, counting on from it would overflow.
    EXPECT_EQ(added->GetId(), bound + 1);
}

TEST_F(OrderArchiveTest, AutosaveCarriesTheArchiveNameAndLoadsAsTheCurrentOrder)
{
    // An empty, never-saved order: "Info", "Info2" and an empty "Ofn: " alone.
    Doc().m_Order = Order("00001", "Ann", "");
    CCastIO io;
    ASSERT_EQ(io.AutosaveOrder(), 0);
    EXPECT_EQ(EntryNames(InFolder("autosave.tmp")), (std::vector<std::string>{"Info", "Info2", "Ofn: "}));
    // A never-saved order with a scan: the objects, "Info", "Info2" and an empty "Ofn: ".
    Doc().AddObject(nullptr, MakeMesh(4), 0);
    // The second autosave replaces the first in the same file, so the entries listed next belong
    // to this one alone.
    ASSERT_EQ(io.AutosaveOrder(), 0);
    EXPECT_EQ(EntryNames(InFolder("autosave.tmp")),
              (std::vector<std::string>{"37Object0", "Info", "Info2", "Ofn: "}));
    EXPECT_NE(Doc().m_Order.m_SaveTime.find(" Uhr"), std::string::npos);
    EXPECT_TRUE(IndexNames().empty()) << "the autosave leaves the index alone";
    Restart();
    CCastIO loader;
    ASSERT_EQ(loader.LoadAutosave(), 0);
    EXPECT_EQ(Doc().m_Order.m_JobId, "00001");
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, "") << "the next Save Order names the order anew";

    // A saved order: the autosave names its archive, and a loaded autosave saves into it.
    CCastIO saver;
    // This save gives the order its archive name, which the following autosave has to carry along.
    ASSERT_EQ(saver.SaveOrder(), 0);
    const std::string name = Doc().m_Order.m_ArchiveFileName;
    // Added after the save, so this mesh exists in the autosave but not in the order's archive.
    Doc().AddObject(nullptr, MakeMesh(6), 0);
    ASSERT_EQ(saver.AutosaveOrder(), 0);
    EXPECT_EQ(EntryNames(InFolder("autosave.tmp")).back(), "Ofn: " + name);

    Restart();
    EXPECT_TRUE(CCastIO().AutosaveExists());
    EXPECT_NE(CCastIO().GetAutosavePrompt().find("Autosave file dectected, created on "), std::string::npos);
    ASSERT_EQ(CCastIO().LoadAutosave(), 0);
    // Two objects, the saved mesh and the later one: the autosave holds the whole document, not
    // just the changes.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    EXPECT_EQ(Doc().m_Order.m_ArchiveFileName, name);
    // Unlike an order opened from its own archive, which starts unmodified.
    EXPECT_TRUE(Doc().m_bOrderModified) << "recovered work is not in the archive yet";
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    EXPECT_EQ(IndexNames(), std::vector<std::string>{name}) << "saved into the order's own archive";
}

TEST_F(OrderArchiveTest, ArchiveOpensOnlyWithItsPasswordAlsoInStandardZipTools)
{
    Doc().AddObject(nullptr, MakeMesh(4), 0);
    Doc().m_Order = Order("00003", "Cy", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string name = Doc().m_Order.m_ArchiveFileName;

    // Where unzip is not installed, this part is skipped and the rest of the test still runs.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        // With -t unzip decrypts each entry and checks its checksum without writing files, and it
        // returns 0 when every entry passes.
        const std::string test = "unzip -qq -t -P '" + std::string(CCastIO::kDefaultOrderPassword) + "' '" +
                                 InFolder(name) + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(test.c_str()), 0) << "a standard zip tool opens the archive with the password";
        const std::string wrong = "unzip -qq -t -P wrong '" + InFolder(name) + "' >/dev/null 2>&1";
        EXPECT_NE(std::system(wrong.c_str()), 0);
    }

    // The password is a setting: another value cannot open it, and the document stays as it was.
    Restart();
    // Something for a failed read to damage: the mesh must still be alone in the document
    // afterwards.
    Doc().AddObject(nullptr, MakeMesh(3), 0);
    QnlProfile().WriteProfileString("Settings", "OrderArchivePassword", "another one");
    // A marker value, to see that a failed read does not write to its output parameter.
    std::string ofn = "kept";
    EXPECT_EQ(CCastIO().OpenOrderArchive(InFolder(name), ofn), -1);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_EQ(ofn, "kept");
    QnlProfile().WriteProfileString("Settings", "OrderArchivePassword", "");
    EXPECT_EQ(CCastIO().OpenOrderArchive(InFolder(name), ofn), 0) << "an empty setting means the default";
    // The archive's mesh joins the one already there: OpenOrderArchive adds to the document and
    // does not empty it first.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
}

TEST_F(OrderArchiveTest, DamagedEntryFailsTheWholeReadAndLeavesTheDocumentAlone)
{
    // A mesh entry named "M" without group: head 45 + name field 11, then edit lock, K = 0,
    // construction record (type, version, M = 0), the two flags, then V at 84, T at 88.
    std::vector<unsigned char> good;
    {
        CObjTriMesh* mesh = MakeMesh(4);
        mesh->SetName("M");
        CCastIO::BuildObjectEntry(good, mesh);
        delete mesh;
    }
    // Guards the offsets used below. If the entry layout changes, this stops the test before the
    // patches hit other fields and the cases fail for the wrong reason.
    ASSERT_EQ(IntAt(good, 84), 4);
    // Returns a copy of the good entry with one 32-bit value replaced, lowest byte first: 4
    // becomes 04 00 00 00. The cast to unsigned makes the shifts well defined for negative values,
    // so -1 becomes four FF bytes.
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<unsigned char> b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = static_cast<unsigned char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
        return b;
    };
    std::vector<unsigned char> cut(good.begin(), good.end() - 3);
    std::vector<unsigned char> cloudWithReduced;
    {
        CObjPtCloud cloud;
        cloud.SetName("M");
        CCastIO::BuildObjectEntry(cloudWithReduced, &cloud);
        // The cloud is also named "M" and has no group, so its fields lie at the same offsets as
        // the mesh's. Offset 76 is the reduced-mesh flag, and setting its low byte claims a
        // reduced mesh, which a cloud cannot have.
        cloudWithReduced[76] = 1;
    }
    struct Case {
        const char* what;
        std::vector<unsigned char> entry;
    };
    // Vertices start at 92 with 12 bytes each, so four of them end at 92 + 48 = 140, where the
    // first triangle index lies; 4 is one past the last valid index, 3. 92 + 4 and 92 + 8 are y
    // and z of vertex 0, patched with the float bit patterns of NaN and minus infinity. 37 is the
    // name length, after nine ints and one byte, and 60 is K, the count of the int vector.
    const Case cases[] = {
        {"vertex count beyond the entry", patched(84, 0x7FFFFFFF)},
        {"negative triangle count", patched(88, -1)},
        {"vertex index out of range", patched(92 + 12 * 4, 4)},
        {"a NaN vertex coordinate", patched(92 + 4, 0x7FC00000)},
        {"an infinite vertex coordinate", patched(92 + 8, static_cast<int32_t>(0xFF800000u))},
        {"name length beyond the entry", patched(37, 100000)},
        {"int vector count beyond the entry", patched(60, 1 << 28)},
        {"entry cut short", cut},
        {"empty entry", {}},
        {"reduced mesh on a cloud", cloudWithReduced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Doc().AddObject(nullptr, MakeMesh(3), 0);
        Doc().m_Order = Order("00008", "Before", "");
        // The bad entry stands last, behind a good object and the order record. A reader that
        // applied entries as it met them would already have changed the document by the time it
        // failed.
        WriteArchive(InFolder("bad.zvc"),
                     {{"37Object0", good},
                      {"Info", InfoEntry("00009", "After", 2)},
                      {"Info2", Info2Entry()},
                      {"37Object1", c.entry}});
        std::string ofn;
        EXPECT_EQ(CCastIO().OpenOrderArchive(InFolder("bad.zvc"), ofn), -1);
        EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
        EXPECT_EQ(Doc().m_Order.m_Patient, "Before");
    }
    // The same archive with the good entry alone reads.
    WriteArchive(InFolder("bad.zvc"),
                 {{"37Object0", good}, {"Info", InfoEntry("00009", "After", 2)}, {"Info2", Info2Entry()}});
    std::string ofn;
    EXPECT_EQ(CCastIO().OpenOrderArchive(InFolder("bad.zvc"), ofn), 0);
    // The mesh from the last case plus the one just read. It also shows that the failures above
    // came from the added entry and not from the rest of the archive.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
}

TEST_F(OrderArchiveTest, EntryNamesAndOlderLayoutsAreRecognised)
{
    // "35object": as the current layout without the vertex-colour flag and colour block;
    // "object": head, names and geometry only. Both written here from the file layout.
    auto head = [](int32_t id, int32_t type, const std::string& nameField) {
        std::vector<unsigned char> b;
        for (int32_t v : {id, type, 1, 0, 2, 0xFF, 0x3F800000, 0, -1})
            PutInt(b, v);
        b.push_back(0);
        PutInt(b, static_cast<int32_t>(nameField.size()));
        PutInt(b, 3);
        PutText(b, nameField);
        PutText(b, "Grp");
        return b;
    };
    auto triangle = [](std::vector<unsigned char>& b) {
        PutInt(b, 3);
        PutInt(b, 1);
        // Nine coordinates in a row: number 3 is x of the second vertex and number 7 is y of the
        // third; both are 1.0.
        for (int i = 0; i < 9; ++i)
            PutInt(b, i == 3 || i == 7 ? 0x3F800000 : 0); // (0,0,0) (1,0,0) (0,1,0)
        for (int v : {0, 1, 2})
            PutInt(b, v);
        for (int i = 0; i < 4; ++i)
            PutInt(b, 5); // three vertex states, one triangle flag
    };
    // The name field holds name, separator and link tag in one text; reading must split it into
    // "Old" and "t1".
    std::vector<unsigned char> v35 = head(40, 2, "Old___1893___t1");
    for (int32_t v : {0, 0, -1, 1, 0, 0}) // edit lock, K, type, version, M, reduced flag
        PutInt(v35, v);
    triangle(v35);
    // The oldest layout goes from the texts straight to the geometry, without the six ints added
    // above.
    std::vector<unsigned char> v1 = head(50, 2, "Oldest");
    triangle(v1);

    // "INFO" and "OBJECT1" show that entry names are matched without regard to case, and
    // "readme.txt" that an unknown entry is passed over. The second "Ofn: " tries to lead out of
    // the order folder; were it accepted, a later save would write there.
    WriteArchive(InFolder("old.zvc"), {{"INFO", InfoEntry("00005", "Eve", 1)},
                                       {"35Object0", v35},
                                       {"OBJECT1", v1},
                                       {"Ofn: ", {1}},
                                       {"Ofn: ../../escape.zvc", {1}},
                                       {"readme.txt", {}}});
    std::string ofn = "kept";
    ASSERT_EQ(CCastIO().OpenOrderArchive(InFolder("old.zvc"), ofn), 0);
    EXPECT_EQ(ofn, "kept") << "an empty or escaping archive name is not taken";
    EXPECT_EQ(Doc().m_Order.m_Patient, "Eve");
    ASSERT_EQ(Doc().m_Objects.GetCount(), 2);
    auto* a = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
    // Guards against a null first object, so that a failed cast ends in the assertion below and
    // not in a crash.
    auto* b = dynamic_cast<CObjTriMesh*>(a ? a->GetNext() : nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetId(), 40);
    EXPECT_EQ(a->GetName(), "Old");
    EXPECT_EQ(a->GetLinkTag(), "t1");
    EXPECT_EQ(a->GetGroupName(), "Grp");
    EXPECT_EQ(a->GetColorIndex(), 2);
    EXPECT_FALSE(a->m_bVertexColors);
    // Without a colour block the vertices get the default grey.
    EXPECT_EQ(a->m_Points[2].colour, 0xC0C0C0);
    EXPECT_EQ(a->m_Points[1].state, 5);
    EXPECT_NE(b->GetId(), 50) << "\"object\" entries keep the id the document gives";
    EXPECT_EQ(b->GetName(), "Oldest");
    EXPECT_EQ(b->GetNumTriangles(), 1);
}

TEST_F(OrderArchiveTest, FailedSaveKeepsTheLastGoodArchive)
{
    Doc().AddObject(nullptr, MakeMesh(4), 0);
    Doc().m_Order = Order("00011", "Ann", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string name = Doc().m_Order.m_ArchiveFileName;
    // The complete bytes are kept, since comparing size or existence would miss an archive that
    // was partly rewritten.
    const std::vector<unsigned char> good = ReadBytes(InFolder(name));

    // The temporary file cannot be created: the save fails and the archive is untouched.
    Doc().AddObject(nullptr, MakeMesh(5), 0);
    // A directory of that name makes it impossible to create the file. The save writes to ".part"
    // first, so it fails before the real archive is touched.
    std::filesystem::create_directory(InFolder(name + ".part"));
    EXPECT_EQ(CCastIO().SaveOrder(), -1);
    EXPECT_EQ(ReadBytes(InFolder(name)), good);
    std::filesystem::remove(InFolder(name + ".part"));

    // No order folder: nothing can be written.
    App().m_ArchivePath = (m_Root / "missing").string();
    EXPECT_EQ(CCastIO().AutosaveOrder(), -1);
    // The folder must not be created on the way: a wrong path would otherwise go unnoticed and
    // orders would end up in a new place.
    EXPECT_FALSE(std::filesystem::exists(m_Root / "missing"));
}

// The archive is written but the index is not (its temporary file cannot be made, as on a
// disk that filled up after the archive): Save Order says the order was saved and that its
// index line follows at the next start, instead of "Error saving changes!"; the order counts as
// saved, and the next start lists it.
TEST_F(OrderArchiveTest, ArchiveWrittenButIndexNotSaysWhatHappened)
{
    Doc().AddObject(nullptr, MakeMesh(4), 0);
    Doc().m_Order = Order("00012", "Ida", "");
    // Set explicitly, so that the cleared flag further down is the work of the save.
    Doc().m_bOrderModified = true;
    // Blocks just the temporary file of the index; the archive uses another name and is still
    // written.
    std::filesystem::create_directory(InFolder("Index.tlb.part"));
    // Drops earlier messages, because exactly one is expected below.
    HeadlessUI().Reset();
    CCastOrderCommands().SaveOrder(Doc());
    const std::string name = Doc().m_Order.m_ArchiveFileName;
    ASSERT_TRUE(std::filesystem::exists(InFolder(name)));
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "The order was saved as " + name +
                                              ", but the order index could not be written: the order is listed "
                                              "again when the program starts next time.");
    EXPECT_FALSE(Doc().m_bOrderModified) << "the order is in its archive";
    std::filesystem::remove(InFolder("Index.tlb.part"));
    // Does what happens at program start: it finds the archive that has no index line and adds
    // one. The blocking directory has to be gone first, or the index could not be written this
    // time either.
    QnlCheckOrderIndex(m_Folder.string());
    EXPECT_EQ(IndexNames(), std::vector<std::string>{name});
}

TEST_F(OrderArchiveTest, OrdersSavedInOneSecondGetTheirOwnArchivesAndAMissingIndexRecordIsAdded)
{
    Doc().m_Order = Order("00001", "Ann", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string first = Doc().m_Order.m_ArchiveFileName;
    Doc().m_Order = Order("00002", "Bob", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string second = Doc().m_Order.m_ArchiveFileName;
    // Two saves directly after each other must not share a name, or Bob's archive would replace
    // Ann's.
    EXPECT_NE(first, second);
    EXPECT_EQ(IndexNames(), (std::vector<std::string>{first, second}));

    // The index lost the order (its first index step failed): the next save adds it again.
    std::filesystem::remove(InFolder("Index.tlb"));
    EXPECT_EQ(CCastIO().SaveOrder(), 0);
    // The order already has its archive name, yet the save still checks for its index line. It
    // restores just its own, so the first order is not listed here.
    EXPECT_EQ(IndexNames(), std::vector<std::string>{second});
}

TEST_F(OrderArchiveTest, RealScanSurvivesSaveAndReopen)
{
    QNL_REQUIRE_SHARED_DATA();
    // The import puts the mesh into the document itself, which is why no AddObject follows before
    // the save.
    CObjTriMesh* scan = CQNLImportData().ImportSTLFile(SharedDataPath("dental/upper_ios_100k.stl"), "WorkModel");
    ASSERT_NE(scan, nullptr);
    ASSERT_GT(scan->GetNumTriangles(), 50000);
    // Copies, not references: Restart discards the document and the scan with it.
    const std::vector<CQNLPt> points = scan->m_Points;
    const std::vector<CQNLMeshTri> triangles = scan->m_Triangles;
    Doc().m_Order = Order("00100", "Scan", "");
    ASSERT_EQ(CCastIO().SaveOrder(), 0);
    const std::string name = Doc().m_Order.m_ArchiveFileName;

    Restart();
    ASSERT_EQ(CCastIO().OpenOrderFile(name), 0);
    auto* mesh = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("WorkModel"));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->m_Points.size(), points.size());
    ASSERT_EQ(mesh->m_Triangles.size(), triangles.size());
    // Every 997th vertex is compared, which keeps the test quick on a large scan while still
    // covering its whole length. The comparison is exact, since the floats are expected back
    // without any rounding.
    for (size_t i = 0; i < points.size(); i += 997)
        EXPECT_TRUE(mesh->m_Points[i].x == points[i].x && mesh->m_Points[i].y == points[i].y &&
                    mesh->m_Points[i].z == points[i].z)
            << i;
    for (size_t i = 0; i < triangles.size(); i += 997)
        EXPECT_TRUE(std::equal(std::begin(triangles[i].v), std::end(triangles[i].v), mesh->m_Triangles[i].v)) << i;
    float box[6];
    mesh->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // A box is not among the values compared above; a lower x bound below the upper one shows that
    // it was set up again from the points that were read.
    EXPECT_LT(box[0], box[1]) << "the reopened mesh has its box";
}
