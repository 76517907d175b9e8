// The built rows of the reconstruction, fitting, registration, CT, coping and scan-module
// commands run through the dispatcher on the two real scans: the document holds the scan, a
// copy of it, a short line and two point lists of its vertices; each row starts on the object of its first
// offered kind, every later selection takes the first object offered, every parameter dialog is
// answered with OK and the "Keep old data" box on or off. Where a dialog shows the box, with it
// on no object goes away and with it off a result takes the place of the object the command
// started on; and Undo brings the document back to the objects it held, as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandTable.h"
#include "platform/QnlModelessDialogs.h"
#include "tests/commands/geometry/MeshCommandFixture.h"

namespace {

// The ids of the four groups of rows, in id order.
const int kIds[] = {
    32837, 32838, 32839, 32857, 32859, 32861, 32866, 32867, 32872, 32878, 32879, 32880, 32885, 32886, 32895, 32897,
    32899, 32919, 32924, 32935, 32959, 32960, 32961, 32962, 32964, 32968, 32969, 32973, 32982, 32983, 32984, 32989,
    33074, 33081, 33101, 33103, 33105, 33106, 33118, 33119, 33126, 33127, 33132, 33142, 33145, 33146, 33147, 33148,
    33150, 33151, 33152, 33153, 33154, 33155, 33156, 33162, 33164, 33165, 33166, 33168, 33169, 33172, 33174, 33175,
    33176, 33177, 33178, 33179, 33180, 33188, 33189, 33190, 33196, 33197, 33198, 33199, 33200, 33201, 33202, 33204,
    33207, 33208, 33209, 33213, 33223, 33227, 33230, 33233, 33234, 33235, 33236, 33237, 33238, 33242, 33243, 33244,
    33264, 33265, 33266, 33267, 33270, 33276, 33287, 33295, 33314, 33321, 33323, 33337, 33340, 33341, 33344, 33351,
    33355, 33358, 33363, 33364, 33365, 33366, 33371, 33375, 33376, 33377, 33378, 33382, 33385, 33386, 33387, 33388,
    33389, 33390, 33396, 33398, 33402, 33403, 33409, 33410, 33412, 33417, 33419, 33420, 33421, 33425, 33428, 33429,
    33430, 33444, 33457, 33460, 33461, 33468, 33470, 33472, 33473, 33502, 33505, 33509, 33512, 33514, 33519, 33520,
    33521, 33526, 33527, 33531, 33535, 33536, 33559, 33560, 33561, 33562, 33563, 33564, 33566, 33568, 33577, 33591,
    33604,
};

struct ScanRun {
    int id;
    const char* file;
};

// The model creations close the whole opening of each stump by a best-weight triangulation: they
// start on a stump cut from the scan, not on the whole scan.
bool OnStump(int id)
{
    return id == 33371 || id == 33461;
}

std::vector<ScanRun> AllRuns()
{
    std::vector<ScanRun> runs;
    for (const char* file : {"upper_ios_100k.stl", "lower_full_16k.stl"})
        for (int id : kIds)
            runs.push_back({id, file});
    return runs;
}

std::string RunName(const ::testing::TestParamInfo<ScanRun>& info)
{
    return std::string(info.param.file[0] == 'u' ? "Upper" : "Lower") + std::to_string(info.param.id);
}

class CommandRowTableOnScans : public MeshCommandFixture, public ::testing::WithParamInterface<ScanRun> {
protected:
    // A point list of every step-th vertex of the mesh.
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
    // Each object with its point and triangle counts, in a fixed order.
    struct Held {
        CQNLObject* object;
        int points;
        int triangles;
        bool operator==(const Held&) const = default;
    };
    std::vector<Held> Holding()
    {
        std::vector<Held> held;
        for (CQNLObject* o : Objects()) {
            auto* list = dynamic_cast<CObjPtCloud*>(o);
            auto* mesh = dynamic_cast<CObjTriMesh*>(o);
            held.push_back({o, list ? list->GetNumPoints() : mesh ? mesh->GetNumPoints() : 0,
                            mesh ? mesh->GetNumTriangles() : 0});
        }
        std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.object < b.object; });
        return held;
    }
    // The next parameter dialogs: the "Keep old data" box set to keep where a dialog has one
    // (noted in m_bKeepBoxShown), then OK.
    void AnswerEveryDialog(int keep)
    {
        m_bKeepBoxShown = false;
        for (int i = 0; i < 6; ++i)
            HeadlessDialogs().m_ModalScript.push_back([this, keep](CQNLDialog& d) {
                for (int id : {1015, 1087})
                    if (d.HasControl(id)) {
                        m_bKeepBoxShown = true;
                        if (d.IsDlgButtonChecked(id) != keep)
                            d.UserClick(id);
                    }
                d.UserClick(IDOK);
            });
    }
    bool m_bKeepBoxShown = false;
};

} // namespace

TEST_P(CommandRowTableOnScans, RunsOnTheScanKeepsWhatTheBoxKeepsAndUndoRestores)
{
    QNL_REQUIRE_SHARED_DATA();
    const ScanRun run = GetParam();
    const CQNLCommandRowData* data = CQNLCommandRows::Get().FindData(run.id);
    if (!data || !data->operation.call)
        GTEST_SKIP() << QnlCommandEntryText(run.id) << " is not built";
    // A tool dialog asks no keep box: it is opened once.
    const bool tool = data->shape == EQnlRowShape::kToolDialog;
    for (int keep : tool ? std::vector<int>{1} : std::vector<int>{1, 0}) {
        SCOPED_TRACE(::testing::Message() << "keep " << keep);
        Doc().DeleteAllObjects();
        Doc().m_Undo.Clear();
        HeadlessDialogs().m_ModalScript.clear();
        CObjTriMesh* scan = AddScan(run.file, "Scan");
        AddScan(run.file, "Copy");
        // A short line first, so that the later stages asking for a curve take it.
        AddVertices(*scan, "Line", scan->m_Points.size() / 40);
        const size_t step = std::max<size_t>(1, scan->m_Points.size() / 3000);
        CObjPtCloud* points = AddVertices(*scan, "Points", step);
        AddVertices(*scan, "Other Points", step + 1);
        const std::vector<int>& kinds = data->stage1Types;
        const bool onList = std::find(kinds.begin(), kinds.end(), CQNLObject::kPtCloud) != kinds.end() &&
                            (kinds.front() == CQNLObject::kPtCloud ||
                             std::find(kinds.begin(), kinds.end(), CQNLObject::kTriMesh) == kinds.end());
        CQNLObject* first = onList ? static_cast<CQNLObject*>(points) : scan;
        if (OnStump(run.id))
            first = AddPiece(*scan, "Stump", 4.0f);
        const std::vector<Held> before = Holding();
        const unsigned step0 = Doc().m_Undo.GetStepSerial();
        AnswerEveryDialog(keep);
        RunOn(run.id, {first});
        for (int stage = 2; stage <= 3; ++stage)
            if (CObjectSelectionDlg* dlg = CObjectSelectionDlg::GetOpenDialog()) {
                ASSERT_FALSE(dlg->GetListedObjects().empty());
                dlg->ChooseObjects({dlg->GetListedObjects().front()});
                dlg->OnOK();
            }
        EXPECT_EQ(CObjectSelectionDlg::GetOpenDialog(), nullptr);
        HeadlessDialogs().m_ModalScript.clear();
        const std::vector<CQNLObject*> after = Objects();
        // Commands that replace their input by design ask no keep box.
        if (keep && m_bKeepBoxShown)
            for (const Held& h : before)
                EXPECT_EQ(std::count(after.begin(), after.end(), h.object), 1) << h.object->GetName() << " stays";
        // With the box off a result takes the place of the object it was made from.
        const bool added = std::any_of(after.begin(), after.end(), [&](CQNLObject* o) {
            return std::none_of(before.begin(), before.end(), [o](const Held& h) { return h.object == o; });
        });
        if (!keep && m_bKeepBoxShown && added)
            EXPECT_EQ(std::count(after.begin(), after.end(), first), 0) << first->GetName() << " is replaced";
        if (Doc().m_Undo.GetStepSerial() != step0)
            Doc().OnUndo();
        EXPECT_EQ(Holding(), before) << "Undo brings back the objects as they were";
        // The windows the row opened (a tool, a chart) close before the objects they show go,
        // as the user closes them.
        QnlDestroyModelessDialogs();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandRowTableOnScans, ::testing::ValuesIn(AllRuns()), RunName);
