#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "objects/primitives/CObjSphere.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/objects/io/WorkspaceBytes.h"
#include "tests/support/ObjectIds.h"
#include "tests/support/TestSupport.h"

using namespace wsbytes;
namespace fs = std::filesystem;

namespace {

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Dir = TestTempDir("files-" + name);
        SetQnlProfilePath(m_Dir / "Casting.ini");
        m_pSession = std::make_unique<CQNLHeadlessSession>();
    }
    void TearDown() override { m_pSession.reset(); }

    CQNLDoc& Doc() { return m_pSession->Doc(); }
    CQNLApp& App() { return m_pSession->App(); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_Dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A version-18 workspace with spheres of the given stored ids, named "S<id>".
    std::string Workspace(const std::string& name, const std::vector<int>& ids)
    {
        Bytes b = FileStart(18, false, static_cast<int>(ids.size()));
        for (int id : ids) {
            Common c;
            c.name = "S" + std::to_string(id);
            b.i32(7);
            b += HeaderUpTo(3, c);
            b += HeaderV17Tail(id, {}, "", false, nullptr, true, 0);
            b += Sphere(1.0f + id);
        }
        return Write(name, b.s);
    }
    // An ASCII STL with one triangle shifted by x.
    std::string Stl(const std::string& name, float x)
    {
        const std::string v = std::to_string(x);
        const std::string w = std::to_string(x + 1);
        return Write(name, "solid t\nfacet normal 0 0 1\nouter loop\nvertex " + v + " 0 0\nvertex " + w +
                               " 0 0\nvertex " + v + " 1 0\nendloop\nendfacet\nendsolid t\n");
    }
    CObjSphere* AddSphere(const std::string& name)
    {
        auto* s = new CObjSphere(0);
        Doc().AddObject(nullptr, s, 0);
        s->SetName(name);
        return s;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            names.push_back(o->GetName());
        return names;
    }

    fs::path m_Dir;
    std::unique_ptr<CQNLHeadlessSession> m_pSession;
};

} // namespace

// Open Workspace asks before replacing objects; No, Cancel and a broken file leave the
// document as it was; a good file replaces it, with its stored ids, the data folder and the
// recent-file list updated. The extension is taken in any case.
TEST_F(FileCommands, OpenWorkspace)
{
    const std::string good = Workspace("good.QNW", {3, 8});
    const std::string broken = Write("broken.qnw", Bytes().i32(18).zeros(20).s);

    // Empty document: no question.
    HeadlessUI().m_FileDialogAnswers.push_back({good});
    Doc().OnOpenWorkspace();
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Open Workspace");
    EXPECT_NE(HeadlessUI().m_FileDialogs[0].filter.find("*.qnw;*.qws"), std::string::npos);
    EXPECT_EQ(Names(), (std::vector<std::string>{"S3", "S8"}));
    EXPECT_EQ(Doc().m_Objects.FindById(8)->GetName(), "S8");
    EXPECT_EQ(App().m_DataPath, m_Dir.string());
    ASSERT_EQ(App().m_RecentFiles.GetSize(), 1);

    // No: nothing shown, nothing changed.
    HeadlessUI().Reset();
    HeadlessUI().m_Answers.push_back(IDNO);
    Doc().OnOpenWorkspace();
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Do you really want to delete all objects?");
    EXPECT_TRUE(HeadlessUI().m_FileDialogs.empty());
    EXPECT_EQ(Names().size(), 2u);

    // Yes, then Cancel: the document stays as it was.
    HeadlessUI().Reset();
    HeadlessUI().m_Answers.push_back(IDYES);
    Doc().OnOpenWorkspace();
    EXPECT_EQ(Names().size(), 2u);

    // Yes, then a broken file: reported, document unchanged, not a recent file.
    HeadlessUI().Reset();
    HeadlessUI().m_Answers.push_back(IDYES);
    HeadlessUI().m_FileDialogAnswers.push_back({broken});
    Doc().OnOpenWorkspace();
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 2u);
    EXPECT_EQ(HeadlessUI().m_Messages[1], "Unable to load " + broken + "!\nCause: the file is too short for a workspace");
    EXPECT_EQ(Names(), (std::vector<std::string>{"S3", "S8"}));
    EXPECT_EQ(App().m_RecentFiles.GetSize(), 1);

    // Yes and a good file: the old objects are replaced.
    AddSphere("Old");
    HeadlessUI().Reset();
    HeadlessUI().m_Answers.push_back(IDYES);
    HeadlessUI().m_FileDialogAnswers.push_back({Workspace("other.qnw", {1})});
    Doc().OnOpenWorkspace();
    EXPECT_EQ(Names(), (std::vector<std::string>{"S1"}));
    EXPECT_EQ(App().m_RecentFiles.GetSize(), 2);
}

// Adding a workspace keeps stored ids that are free and renumbers the others, so no id is
// used twice; the next new object gets an id above all of them.
TEST_F(FileCommands, AddWorkspaceNeverDuplicatesIds)
{
    AddSphere("A"); // id 0
    AddSphere("B"); // id 1
    HeadlessUI().m_FileDialogAnswers.push_back({Workspace("add.qnw", {0, 5, 5})});
    Doc().OnAddWorkspace();
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ASSERT_EQ(Doc().m_Objects.GetCount(), 5);
    std::set<int> ids;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        EXPECT_TRUE(ids.insert(o->GetId()).second) << o->GetName() << " id " << o->GetId();
    EXPECT_EQ(Doc().m_Objects.FindById(5)->GetName(), "S5");
    EXPECT_EQ(*ids.rbegin(), 7);
    auto* next = new CObjSphere(0);
    Doc().AddObject(nullptr, next, 0);
    EXPECT_EQ(next->GetId(), 8);

    // A broken file adds nothing and is reported.
    HeadlessUI().m_FileDialogAnswers.push_back({Write("short.qnw", FileStart(18, false, 2).s + "xx")});
    Doc().OnAddWorkspace();
    EXPECT_EQ(Doc().m_Objects.GetCount(), 6);
    EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
}

// A stored id beyond the bound is renumbered like a taken one, so the id counter never runs
// out of its range; the bound itself is kept.
TEST_F(FileCommands, AddWorkspaceRenumbersIdsBeyondTheBound)
{
    const int bound = CQNLDataStructure::kMaxStoredId;
    AddSphere("A"); // id 0
    HeadlessUI().m_FileDialogAnswers.push_back({Workspace("huge.qnw", {2147483647, bound + 1, bound})});
    Doc().OnAddWorkspace();
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ASSERT_EQ(Doc().m_Objects.GetCount(), 4);
    ASSERT_NE(Doc().m_Objects.FindById(bound), nullptr);
    EXPECT_EQ(Doc().m_Objects.FindById(bound)->GetName(), "S" + std::to_string(bound));
    const std::set<int> ids = DistinctObjectIds(Doc().m_Objects);
    EXPECT_GE(*ids.begin(), 0);
    EXPECT_LE(*ids.rbegin(), bound + 2);
    auto* next = new CObjSphere(0);
    Doc().AddObject(nullptr, next, 0);
    EXPECT_EQ(next->GetId(), *ids.rbegin() + 1);
}

// Import takes the files in ascending name order into group "Imported", each mesh format its
// filter names (STL, PLY, OBJ) through its reader; files that do not load are reported and stay
// out of the recent-file list.
TEST_F(FileCommands, ImportOrderAndFailures)
{
    const std::string b = Stl("b.stl", 3), A = Stl("A.stl", 1), a = Stl("a.stl", 2);
    const std::string obj = Write("c.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string ply = Write("d.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                           "property float y\nproperty float z\nelement face 1\n"
                                           "property list uchar int vertex_indices\nend_header\n"
                                           "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    const std::string bad = Write("bad.stl", "solid x\nvertex 1 2\nendsolid\n");
    const std::string other = Write("notes.txt", "1 2 3\n");
    HeadlessUI().m_FileDialogAnswers.push_back({b, ply, bad, A, obj, other, a});
    Doc().OnImport();
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_TRUE(HeadlessUI().m_FileDialogs[0].multiple);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Import Objects");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter,
              "Meshes (*.stl;*.ply;*.obj)|*.stl;*.ply;*.obj|Quarnel Workspace (*.qnw)|*.qnw|Voxelmodel (*.rek)|*.rek|"
              "CT slice pictures (*.bmp;*.tif)|*.bmp;*.tif;*.tiff|All Files (*.*)|*.*|");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "a", "b", "c", "d"}));
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext()) {
        EXPECT_EQ(o->GetGroupName(), "Imported");
        auto* mesh = dynamic_cast<CObjTriMesh*>(o);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GE(mesh->GetNumTriangles(), 1) << o->GetName();
    }
    EXPECT_EQ(HeadlessUI().m_Messages,
              (std::vector<std::string>{
                  "Unable to load " + bad + "!\nCause: it is not a readable STL file (a vertex line without three numbers)",
                  "Unable to load " + other + "!\nCause: no reader takes files of this kind"}));
    EXPECT_EQ(App().m_RecentFiles.Paths(), (std::vector<std::string>{ply, obj, b, a, A}));
}

// Opening by extension: any case of "stl"; unknown kinds fail; a workspace asks first and a
// No loads nothing but is no failure.
TEST_F(FileCommands, OpenFileByExtension)
{
    CQNLImportData importer;
    const std::string upper = Stl("UPPER.STL", 0);
    EXPECT_TRUE(importer.OpenFile(upper));
    EXPECT_EQ(Names(), (std::vector<std::string>{"UPPER"}));
    EXPECT_EQ(App().m_RecentFiles.Paths(), (std::vector<std::string>{upper}));
    EXPECT_FALSE(importer.OpenFile(Write("x.abc", "1")));
    EXPECT_FALSE(importer.OpenFile((m_Dir / "missing.stl").string()));

    const std::string ws = Workspace("w.qnw", {2});
    HeadlessUI().m_Answers.push_back(IDNO);
    EXPECT_TRUE(importer.OpenFile(ws));
    EXPECT_EQ(Names(), (std::vector<std::string>{"UPPER"}));
    HeadlessUI().m_Answers.push_back(IDYES);
    EXPECT_TRUE(importer.OpenFile(ws));
    EXPECT_EQ(Names(), (std::vector<std::string>{"S2"}));
    EXPECT_EQ(App().m_RecentFiles[0], ws);
}

// Export through its command row: Cancel in the first dialog writes nothing and offers no
// further object; a non-mesh is not written and the user is told; a mesh becomes binary STL.
TEST_F(FileCommands, Export)
{
    CQNLImportData importer;
    ASSERT_TRUE(importer.OpenFile(Stl("m1.stl", 0)));
    ASSERT_TRUE(importer.OpenFile(Stl("m2.stl", 1)));
    CObjSphere* sphere = AddSphere("Ball");
    std::vector<CQNLObject*> meshes;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetType() == CQNLObject::kTriMesh)
            meshes.push_back(o);
    const CQNLCommandRow* row = CQNLCommandRows::Get().Find(32876);
    ASSERT_NE(row, nullptr);

    Doc().m_Selection1 = meshes;
    (*row)(Doc());
    EXPECT_EQ(HeadlessUI().m_FileDialogs.size(), 1u) << "Cancel ends the command";
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Export Casting");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].fileName, "m1");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter, "STL-Files (*.stl)|*.stl|");

    HeadlessUI().Reset();
    const std::string ballPath = (m_Dir / "ball.stl").string();
    const std::string meshPath = (m_Dir / "out.stl").string();
    HeadlessUI().m_FileDialogAnswers = {{ballPath}, {meshPath}};
    Doc().m_Selection1 = {sphere, meshes[1]};
    (*row)(Doc());
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter, "") << "no filter for a non-mesh";
    EXPECT_FALSE(fs::exists(ballPath));
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Error saving data!"}));
    ASSERT_TRUE(fs::exists(meshPath));
    EXPECT_EQ(fs::file_size(meshPath), 84u + 50u);
}

// Real scans: import, export as binary STL, import again: the same triangles.
TEST_F(FileCommands, RoundTripOfRealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* scan : {"dental/lower_full_16k.stl", "dental/upper_gap_16k.ply", "dental/arch_12k.obj",
                             "dental/upper_ios_100k.stl"}) {
        SCOPED_TRACE(scan);
        Doc().DeleteAllObjects();
        CQNLImportData importer;
        ASSERT_TRUE(importer.OpenFile(SharedDataPath(scan)));
        auto* first = static_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
        const std::string out = (m_Dir / "round.stl").string();
        HeadlessUI().m_FileDialogAnswers.push_back({out});
        CQNLExportData().ExportSelected({first});
        ASSERT_TRUE(importer.OpenFile(out));
        auto* again = static_cast<CObjTriMesh*>(first->GetNext());
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->GetNumTriangles(), first->GetNumTriangles());
        for (int t = 0; t < first->GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& p = first->m_Points[first->m_Triangles[t].v[k]];
                const CQNLPt& q = again->m_Points[again->m_Triangles[t].v[k]];
                ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "triangle " << t;
            }
    }
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

// The point-slice file: 260 + 4 S + 12 P bytes and its header text.
TEST_F(FileCommands, PointSliceFile)
{
    const std::string path = (m_Dir / "slices.pcr").string();
    CQNLExportData exporter;
    ASSERT_EQ(exporter.WriteBinaryPointCloud(path, {{1, 2, 3, 4, 5, 6}, {}, {7, 8, 9}}), 0);
    EXPECT_EQ(fs::file_size(path), 260u + 4u * 3 + 12u * 3);
    std::ifstream in(path, std::ios::binary);
    std::string header(256, '\0');
    in.read(header.data(), 256);
    EXPECT_EQ(header.rfind("Binary point cloud slices, ", 0), 0u);
    EXPECT_EQ(header.back(), ' ');
    EXPECT_EQ(exporter.WriteBinaryPointCloud((m_Dir / "no" / "x.pcr").string(), std::vector<std::vector<float>>{}), -1);
}

// Save Workspace writes what Open Workspace reads back: every object with its id, name (a
// non-ASCII one too), group, link tag, display state, attributes, construction record, a mesh's
// reduced copy and a point list's normals. A file that cannot be written is reported and leaves
// nothing behind.
TEST_F(FileCommands, SaveWorkspaceIsReadBackWhole)
{
    auto* mesh = new CObjTriMesh;
    for (int i = 0; i < 4; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i % 2), p.y = static_cast<float>(i / 2), p.z = 0.5f * i, p.nz = 1;
        mesh->m_Points.push_back(p);
    }
    mesh->m_Triangles.resize(2);
    mesh->m_Triangles[0].v[0] = 0, mesh->m_Triangles[0].v[1] = 1, mesh->m_Triangles[0].v[2] = 2;
    mesh->m_Triangles[1].v[0] = 1, mesh->m_Triangles[1].v[1] = 3, mesh->m_Triangles[1].v[2] = 2;
    auto* reduced = new CObjTriMesh(*mesh);
    reduced->m_Triangles.pop_back();
    mesh->SetReducedMesh(reduced);
    Doc().AddObject(nullptr, mesh, 0);
    mesh->SetName("Zahn \xC3\xBC \xE2\x82\xAC");
    mesh->SetGroupName("Reduced");
    mesh->SetLinkTag("tag");
    mesh->m_Attributes = {4, -2};
    mesh->m_ConstructionRecord.m_nElementType = 7;
    mesh->m_ConstructionRecord.m_nVersion = 2;
    mesh->m_ConstructionRecord.m_Data = {1, 2, 3};
    auto* cloud = new CObjPtCloud;
    cloud->m_Points = mesh->m_Points;
    cloud->m_bHasNormals = true;
    Doc().AddObject(nullptr, cloud, 0);
    cloud->SetName("Scan");
    cloud->SetGroupName("Matched");
    cloud->SetVisible(0);
    AddSphere("Ball")->SetGroupName("Fitted");
    const int ids[3] = {mesh->GetId(), cloud->GetId(), cloud->GetNext()->GetId()};

    const std::string path = (m_Dir / "saved.qnw").string();
    HeadlessUI().m_FileDialogAnswers.push_back({path});
    EXPECT_TRUE(CQNLExportData().SaveWorkspace());
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Save Workspace");
    EXPECT_FALSE(HeadlessUI().m_FileDialogs[0].open);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].defaultExtension, "qnw");
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_FALSE(fs::exists(path + ".part"));

    Doc().DeleteAllObjects();
    HeadlessUI().Reset();
    HeadlessUI().m_FileDialogAnswers.push_back({path});
    Doc().OnOpenWorkspace();
    ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    ASSERT_EQ(Names(), (std::vector<std::string>{"Zahn \xC3\xBC \xE2\x82\xAC", "Scan", "Ball"}));
    auto* back = dynamic_cast<CObjTriMesh*>(Doc().m_Objects.GetFirst());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetId(), ids[0]);
    EXPECT_EQ(back->GetGroupName(), "Reduced");
    EXPECT_EQ(back->GetLinkTag(), "tag");
    EXPECT_EQ(back->m_Attributes, (std::vector<int>{4, -2}));
    EXPECT_EQ(back->m_ConstructionRecord.m_nElementType, 7);
    EXPECT_EQ(back->m_ConstructionRecord.m_Data, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(back->GetNumTriangles(), 2);
    EXPECT_EQ(back->m_Points[3].z, 1.5f);
    ASSERT_NE(back->GetReducedMesh(), nullptr);
    EXPECT_EQ(back->GetReducedMesh()->GetNumTriangles(), 1);
    auto* scan = dynamic_cast<CObjPtCloud*>(back->GetNext());
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->GetId(), ids[1]);
    EXPECT_EQ(scan->GetGroupName(), "Matched");
    EXPECT_FALSE(scan->IsVisible());
    EXPECT_TRUE(scan->m_bHasNormals);
    ASSERT_EQ(scan->GetNumPoints(), 4);
    EXPECT_EQ(scan->m_Points[2].y, 1.0f);
    EXPECT_EQ(scan->GetNext()->GetId(), ids[2]);
    EXPECT_EQ(scan->GetNext()->GetGroupName(), "Fitted");

    // A folder that does not exist: the message, no file.
    HeadlessUI().Reset();
    const std::string nowhere = (m_Dir / "missing" / "w.qnw").string();
    HeadlessUI().m_FileDialogAnswers.push_back({nowhere});
    EXPECT_FALSE(CQNLExportData().SaveWorkspace());
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Error saving data!"}));
    EXPECT_FALSE(fs::exists(nowhere));
}
