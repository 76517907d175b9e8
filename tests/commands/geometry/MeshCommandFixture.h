#pragma once
// A headless application and document for running the mesh toolbox commands on real scans
// through the document's selection road: scans added as document objects, the commands
// started with the mesh candidates (SetupCommandByTypes, the selection dialog when there is
// more than one), the parameter dialogs answered by scripts through their controls, and the
// monitor's log captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"

class MeshCommandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        HeadlessDialogs().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path dir = TestTempDir("mesh-command-" + name);
        SetQnlProfilePath(dir / "Casting.ini");
        m_pSession = std::make_unique<CQNLHeadlessSession>();
        // Files that commands write into the data folder (offset tables, for example) stay in
        // the test's own folder instead of the working directory.
        App().m_DataPath = dir.string();
        m_pLog = std::make_unique<CMonitorLogCapture>();
    }
    void TearDown() override
    {
        if (m_pSession)
            CObjectSelectionDlg::CloseAll(Doc());
        m_pLog.reset();
        m_pSession.reset();
        HeadlessDialogs().Reset();
    }

    CQNLDoc& Doc() { return m_pSession->Doc(); }
    CQNLApp& App() { return m_pSession->App(); }

    // A scan of the shared data as read from its file by the reader of its type (STL, PLY or
    // OBJ; each file is read once per process).
    static void ReadScan(const char* file, CObjTriMesh& mesh)
    {
        static std::map<std::string, std::unique_ptr<CObjTriMesh>> scans;
        std::unique_ptr<CObjTriMesh>& scan = scans[file];
        if (!scan) {
            auto read = std::make_unique<CObjTriMesh>();
            const std::string path = SharedDataPath(std::string("dental/") + file);
            const std::string type = std::filesystem::path(file).extension().string();
            CQNLImportData reader(1);
            const int status = type == ".ply"   ? reader.ReadPLY(path, read.get())
                               : type == ".obj" ? reader.ReadOBJ(path, read.get())
                                                : reader.ReadSTL(path, read.get());
            ASSERT_EQ(status, 0) << file;
            scan = std::move(read);
        }
        mesh = *scan;
    }
    // Adds a scan to the document under the name, group "Scan".
    CObjTriMesh* AddScan(const char* file, std::string name)
    {
        auto* mesh = new CObjTriMesh;
        ReadScan(file, *mesh);
        mesh->SetName(std::move(name));
        mesh->SetGroupName("Scan");
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }

    // Every step-th vertex of the mesh as a point list of the document under the name.
    CObjPtCloud* AddVertices(const CObjTriMesh& mesh, const char* name, size_t step)
    {
        auto* cloud = new CObjPtCloud;
        for (size_t i = 0; i < mesh.m_Points.size(); i += step)
            cloud->m_Points.push_back(mesh.m_Points[i]);
        cloud->SetName(name);
        cloud->CalcBoundingBox();
        Doc().AddObject(nullptr, cloud, 0);
        return cloud;
    }

    // Starts the command on the document's meshes; when the selection dialog opens, the user
    // chooses the objects given (all listed ones when none are given) and confirms.
    void Run(int command, const std::vector<CQNLObject*>& choose = {})
    {
        Doc().SetupCommandByTypes("Select Mesh", {15, 2}, command, -1);
        if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog()) {
            dlg->ChooseObjects(choose.empty() ? dlg->GetListedObjects() : choose);
            dlg->OnOK();
        }
    }
    // The open selection dialog must ask with the prompt; the user chooses the objects and
    // confirms.
    static void Choose(const std::string& prompt, const std::vector<CQNLObject*>& objects)
    {
        CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog();
        ASSERT_NE(dlg, nullptr) << "a selection dialog for \"" << prompt << "\" should be open";
        EXPECT_EQ(dlg->GetPrompt(), prompt);
        dlg->ChooseObjects(objects);
        dlg->OnOK();
    }
    // Runs the command through the dispatcher on a selection the road would not offer.
    void RunOn(int command, const std::vector<CQNLObject*>& selection)
    {
        Doc().m_nPendingCommand = command;
        Doc().m_nStage = 1;
        Doc().SetStageSelection(selection);
        Doc().ExecutePendingCommand();
    }

    // The triangles of the mesh whose corners lie within radius of its middle vertex, as a mesh
    // of their own.
    CObjTriMesh* AddPiece(const CObjTriMesh& mesh, const char* name, float radius)
    {
        const CQNLPt centre = mesh.m_Points[mesh.m_Points.size() / 2];
        const auto near = [&](const CQNLPt& p) {
            const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
            return dx * dx + dy * dy + dz * dz <= radius * radius;
        };
        auto* piece = new CObjTriMesh;
        std::vector<int> index(mesh.m_Points.size(), -1);
        for (const CQNLMeshTri& t : mesh.m_Triangles) {
            if (!near(mesh.m_Points[t.v[0]]) || !near(mesh.m_Points[t.v[1]]) || !near(mesh.m_Points[t.v[2]]))
                continue;
            CQNLMeshTri copy = t;
            for (int& v : copy.v) {
                if (index[v] < 0) {
                    index[v] = static_cast<int>(piece->m_Points.size());
                    piece->m_Points.push_back(mesh.m_Points[v]);
                }
                v = index[v];
            }
            piece->AddTriangle(copy);
        }
        piece->DropDerivedData();
        piece->CalcNormals();
        piece->CalcBoundingBox();
        piece->SetName(name);
        Doc().AddObject(nullptr, piece, 0);
        return piece;
    }
    // Each later selection dialog (stages 2 and 3) that opens takes the first object it offers
    // and is confirmed; one that offers nothing is left open.
    static void TakeFirstOfferedInLaterStages()
    {
        for (int stage = 2; stage <= 3; ++stage)
            if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog()) {
                if (dlg->GetListedObjects().empty())
                    break;
                dlg->ChooseObjects({dlg->GetListedObjects().front()});
                dlg->OnOK();
            }
    }

    // The next parameter dialog: the "Keep old data" box set to keep (when the dialog has
    // one), then OK.
    static void AnswerOK(int keep)
    {
        HeadlessDialogs().m_ModalScript.push_back([keep](CQNLDialog& d) {
            for (int id : {1015, 1087})
                if (d.HasControl(id) && d.IsDlgButtonChecked(id) != keep)
                    d.UserClick(id);
            d.UserClick(IDOK);
        });
    }

    std::vector<CQNLObject*> Objects()
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            out.push_back(o);
        return out;
    }
    // The objects of the group in list order, cast to T (null where an object is no T).
    template <class T = CQNLObject> std::vector<T*> Group(const std::string& group)
    {
        std::vector<T*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(dynamic_cast<T*>(o));
        return out;
    }
    std::vector<CObjTriMesh*> InGroup(const std::string& group) { return Group<CObjTriMesh>(group); }
    // The point clouds of the group, in list order.
    std::vector<CObjPtCloud*> CloudsIn(const std::string& group)
    {
        std::vector<CObjPtCloud*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                if (auto* cloud = dynamic_cast<CObjPtCloud*>(o))
                    out.push_back(cloud);
        return out;
    }
    std::string UndoText()
    {
        std::string text;
        Doc().OnUpdateUndo(text);
        return text;
    }

    // After "Reduce Mesh" ran on meshes named `names` (sources: their copies taken before it
    // ran): each was replaced, in order, by the mesh `direct` makes of its source, in group
    // "Reduced" under the source's name, in one undo step; `check` looks further at each result
    // beside its source. Undo then brings the sources back.
    void ExpectEachReducedThenUndo(const std::vector<const CObjTriMesh*>& sources, const std::vector<std::string>& names,
                                   const std::function<void(const CObjTriMesh&, CObjTriMesh&)>& direct,
                                   const std::function<void(const CObjTriMesh&, const CObjTriMesh&)>& check)
    {
        const std::vector<CObjTriMesh*> results = InGroup("Reduced");
        ASSERT_EQ(results.size(), sources.size());
        EXPECT_TRUE(InGroup("Scan").empty()) << "the sources went into the undo step";
        EXPECT_EQ(UndoText(), "Undo Reduce Mesh\tCtrl+Z");
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
        for (size_t i = 0; i < sources.size(); ++i) {
            CObjTriMesh expected;
            direct(*sources[i], expected);
            EXPECT_TRUE(SameMesh(*results[i], expected)) << i;
            EXPECT_EQ(results[i]->GetName(), names[i]);
            check(*results[i], *sources[i]);
        }
        Doc().OnUndo();
        EXPECT_EQ(InGroup("Scan").size(), sources.size());
        EXPECT_TRUE(InGroup("Reduced").empty());
    }

    std::unique_ptr<CQNLHeadlessSession> m_pSession;
    std::unique_ptr<CMonitorLogCapture> m_pLog;
};
