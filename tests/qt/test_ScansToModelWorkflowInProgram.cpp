// From scans to a model in the real program, as the user works: an intraoral scan imported
// through File > Import, five scans of it simulated from the Bottom view at known aim points
// along the arch (each then off its place by a known small motion, as a hand-held scanner's
// pose is), "Filter Cloud" with the outlier removal, "Match Pointclouds" on all scans, "Merge
// Objects", "Mesh Cloud", "Fill Holes" and "Reduce Mesh", then "Export" to an STL file that is
// read back: the model lies within a stated distance of the scan both ways and has no hole where
// the scan has none. Every stage is undone and redone; the long ones are first stopped with ESC.
// An empty cloud and a scan without overlap get a clear message and leave the document as it
// was. At the end the document is saved as an order, the program quit, started again and the
// order reopened whole.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/math/CQNLQTrafo.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/io/CQNLImportData.h"
#include "resources/IntraoralIds.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/WorkflowCommands.h"
#include "tests/qt/WorkflowRestart.h"
#include "tests/qt/WorkflowStages.h"
#include "tests/support/MeshBorders.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScanShotPoses.h"
#include "tests/support/TestSupport.h"
#include "tools/editing/CMeshOrgDlg.h"
#include "tools/editing/CQNLScanSimDlg.h"
#include "tools/inspection/CUniMatchDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/scanprocessing/CSPFilterCloudDlg.h"

namespace {

constexpr int kScans = 5;
// How close the model is to the scan, both ways, in mm: every point where scans were taken,
// every point of the patches over what no scan saw, and the RMS over the model.
constexpr float kModelTolerance = 0.2f;
// Densely scanned: this many scan points within this radius (mm; the scans' pitch is 0.1 mm).
constexpr float kDense = 0.3f;
constexpr int kDensePoints = 10;
constexpr float kPatchTolerance = 0.5f;
constexpr double kModelRms = 0.03;
// The largest hole Fill Holes is asked to close, mm².
constexpr double kFillLimit = 50.0;
// The rim of the model (its open border, where the scans ended) within which the scan is not
// asked to be near the model, in mm.
constexpr float kRim = 0.5f;

// The distances of the points to the mesh's surface (the limit where none is nearer).
std::vector<float> DistancesTo(CObjTriMesh& mesh, const std::vector<CQNLPt>& points, float limit)
{
    mesh.CalcBoundingBox();
    mesh.UpdateMeshGrid(3 * mesh.GetAverageEdgeLength());
    std::vector<float> out;
    out.reserve(points.size());
    for (const CQNLPt& p : points) {
        float s = 0, t = 0, d = limit;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        out.push_back(mesh.GetMeshGrid()->FindClosestTriangle(at, limit, s, t, d, code, 0) ? std::fabs(d) : limit);
    }
    return out;
}

// The area of the fan of the closed polyline around its centre.
double FanArea(const std::vector<CQNLPt>& loop)
{
    double c[3] = {0, 0, 0};
    for (const CQNLPt& p : loop)
        c[0] += p.x, c[1] += p.y, c[2] += p.z;
    for (double& v : c)
        v /= static_cast<double>(loop.size());
    double area = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const CQNLPt& a = loop[i];
        const CQNLPt& b = loop[(i + 1) % loop.size()];
        const double u[3] = {a.x - c[0], a.y - c[1], a.z - c[2]}, v[3] = {b.x - c[0], b.y - c[1], b.z - c[2]};
        area += 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
    }
    return area;
}

double Rms(const std::vector<float>& d)
{
    double sum = 0;
    for (float v : d)
        sum += static_cast<double>(v) * v;
    return d.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(d.size()));
}



class ScansToModelWorkflowInProgram : public ::testing::Test {
protected:
    CQNLDoc& doc() { return run->Doc(); }
    std::vector<CObjPtCloud*> CloudsIn(const std::string& group)
    {
        std::vector<CObjPtCloud*> out;
        for (CQNLObject* o : DocumentObjects(doc()))
            if (o->GetGroupName() == group)
                if (auto* cloud = dynamic_cast<CObjPtCloud*>(o))
                    out.push_back(cloud);
        return out;
    }
    CObjTriMesh* MeshIn(const std::string& group) { return FirstOfGroup<CObjTriMesh>(doc(), group); }
    // The RMS distance of every scan of the group to the source scan's surface.
    std::vector<double> ScanRms(const std::string& group)
    {
        std::vector<double> out;
        for (CObjPtCloud* scan : CloudsIn(group))
            out.push_back(Rms(DistancesTo(source, scan->m_Points, 5.0f)));
        return out;
    }
    // The selection entries of the scans (the scan itself left out).
    static std::vector<std::string> ScanEntries()
    {
        std::vector<std::string> out;
        for (int k = 0; k < kScans; ++k)
            out.push_back("upper_ios_100k_scan0" + std::to_string(k));
        return out;
    }
    // Starts the command through the frame's route with the objects of the entries (all for
    // none) and answers its dialog of the title with act.
    void Command(unsigned id, const std::vector<std::string>& entries, const std::string& title,
                 std::function<void(CQNLDialog&)> act)
    {
        bool answered = false;
        if (!title.empty())
            AnswerDialogTitled(title, answered, act);
        ASSERT_TRUE(SendFrameCommand(id)) << "the frame offers command " << id;
        ChooseInSelection(entries);
        if (!title.empty()) {
            WaitFor(answered);
            ASSERT_TRUE(answered) << "the dialog " << title << " showed";
        }
        QApplication::processEvents();
    }

    std::optional<CProgramRun> run;
    std::optional<CWorkflowStages> stages;
    std::filesystem::path folder;
    CObjTriMesh source; // the scan as read from its file
};

} // namespace

TEST_F(ScansToModelWorkflowInProgram, SimulatedScansFilteredMatchedMeshedFilledReducedAndExported)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    folder = StartFreshWorkflow(run, "workflow-scans-to-model");
    ASSERT_TRUE(run->started);
    stages.emplace(folder, [this]() -> QWidget* { return run ? run->window.get() : nullptr; });
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &source), 0);
    // Every message box is kept and closed (a stage that asks nothing never waits for ever);
    // only the bad input gets messages.
    CMessageTexts messages;
    CQtViewPane* pane = run->window->Pane(kLeftPane);
    auto& view = *dynamic_cast<CQNLView*>(pane->Client());

    stages->Run("Import", [&] {
        ImportThroughFileMenu(*run, file);
        ASSERT_NE(doc().m_Objects.FindByName("upper_ios_100k"), nullptr);
    });

    std::vector<CQNLPt> aims;
    std::vector<CQNLPt> scanned; // the points of the matched scans
    stages->Run("Scan Simulation", [&] {
        ASSERT_TRUE(run->ClickToolButton("Bottom")) << "the teeth face -z: the Bottom view";
        aims = ArchAimPoints(source, kScans);
        ASSERT_EQ(aims.size(), static_cast<size_t>(kScans));
        RunUndoableStage(*run, "Scan Simulation", false, [&] {
            ASSERT_TRUE(SendFrameCommand(33565)) << "the frame offers the scan simulation";
            auto* tool = dynamic_cast<CQNLScanSimDlg*>(view.GetActiveElement());
            ASSERT_NE(tool, nullptr);
            TypeInto(*tool, IDC_IOSIM_WIDTH, "25");
            TypeInto(*tool, IDC_IOSIM_HEIGHT, "20");
            TypeInto(*tool, IDC_SIM_X_RES, "250");
            TypeInto(*tool, IDC_SIM_Y_RES, "200");
            for (const CQNLPt& aim : aims) {
                ShiftClick(pane, PixelOf(view, aim));
                QApplication::processEvents();
                EXPECT_LT(std::hypot(tool->m_Picked[0] - aim.x, tool->m_Picked[1] - aim.y), 1.0f)
                    << "the scanner aims where the user clicked";
            }
            ASSERT_EQ(tool->m_Scans.m_Clouds.size(), static_cast<size_t>(kScans)) << "each pick took a scan";
            PressButton(*tool, IDOK);
            EXPECT_EQ(view.GetActiveElement(), nullptr);
        });
        const std::vector<CObjPtCloud*> scans = CloudsIn("Simulated");
        ASSERT_EQ(scans.size(), static_cast<size_t>(kScans));
        for (int k = 0; k < kScans; ++k) {
            EXPECT_GT(scans[k]->GetNumPoints(), 10000) << "scan " << k;
            MoveByPoseError(*scans[k], k);
        }
        doc().UpdateAllViews(0);
        QApplication::processEvents();
    });

    stages->Run("Filter Cloud", [&] {
        RunUndoableStage(*run, "Filtering Clouds", true, [&] {
            Command(33560, {}, "Filter Cloud", [](CQNLDialog& dlg) {
                auto* outliers = ControlOf<QCheckBox>(dlg, CSPFilterCloudDlg::IDC_OUTLIERS_ON);
                ASSERT_NE(outliers, nullptr);
                if (!outliers->isChecked())
                    QTest::mouseClick(outliers, Qt::LeftButton, {}, QPoint(5, outliers->height() / 2));
                EXPECT_TRUE(outliers->isChecked());
                TypeInto(dlg, CSPFilterCloudDlg::IDC_NUM_POINTS, "500");
                PressButton(dlg, IDOK);
            });
        });
        EXPECT_EQ(CloudsIn("Filtered").size(), static_cast<size_t>(kScans));
        EXPECT_TRUE(CloudsIn("Simulated").empty()) << "the filtered scans replaced the scans";
    });

    stages->Run("Matching", [&] {
        const std::vector<double> off = ScanRms("Filtered");
        ASSERT_EQ(off.size(), static_cast<size_t>(kScans));
        for (int k = 1; k < kScans; ++k)
            EXPECT_GT(off[k], 0.1) << "scan " << k << " is off its place before the matching";
        RunUndoableStage(*run, "Matching", true, [&] {
            ASSERT_TRUE(SendFrameCommand(33071)) << "the frame offers the matching";
            ChooseInSelection(ScanEntries());
            auto* match = dynamic_cast<CUniMatchDlg*>(view.GetActiveElement());
            ASSERT_NE(match, nullptr) << "Match Pointclouds opened";
            PressButton(*match, IDOK);
            QApplication::processEvents();
        });
        const std::vector<double> matched = ScanRms("Matched");
        ASSERT_EQ(matched.size(), static_cast<size_t>(kScans));
        for (int k = 0; k < kScans; ++k)
            EXPECT_LT(matched[k], 0.05) << "scan " << k << " lies on the scanned surface";
        for (CObjPtCloud* scan : CloudsIn("Matched"))
            scanned.insert(scanned.end(), scan->m_Points.begin(), scan->m_Points.end());
    });

    stages->Run("Merge Objects", [&] {
        RunUndoableStage(*run, "Merge Scans", false, [&] {
            Command(33559, ScanEntries(), "Merge Scans", [](CQNLDialog& dlg) { PressButton(dlg, IDOK); });
        });
        ASSERT_EQ(CloudsIn("Merged").size(), 1u);
    });

    stages->Run("Mesh Cloud", [&] {
        RunUndoableStage(*run, "Meshing Clouds", true, [&] {
            Command(33561, {}, "Mesh Cloud", [](CQNLDialog& dlg) { PressButton(dlg, IDOK); });
        });
        ASSERT_NE(MeshIn("Meshed"), nullptr);
    });

    size_t holesBeforeFilling = 0;
    stages->Run("Fill Holes", [&] {
        ASSERT_NE(MeshIn("Meshed"), nullptr);
        holesBeforeFilling = static_cast<size_t>(CountBorders(*MeshIn("Meshed")));
        RunUndoableStage(*run, "Fill Holes", true, [&] {
            Command(33563, {"upper_ios_100k_scan00"}, "Fill Holes Automated", [](CQNLDialog& dlg) {
                TypeInto(dlg, CSingleParamInputDlg::IDC_VALUE, std::to_string(static_cast<int>(kFillLimit)).c_str());
                PressButton(dlg, IDOK);
            });
        });
        ASSERT_NE(MeshIn("Holes filled"), nullptr);
    });

    stages->Run("Reduce Mesh", [&] {
        RunUndoableStage(*run, "Reduce Mesh", true, [&] {
            Command(33564, {"upper_ios_100k_scan00"}, "Reduce Mesh", [](CQNLDialog& dlg) {
                TypeInto(dlg, CSingleParamInputDlg::IDC_VALUE, "0.01");
                PressButton(dlg, IDOK);
            });
        });
        ASSERT_NE(MeshIn("Reduced"), nullptr);
    });

    const std::filesystem::path exported = folder / "model.stl";
    stages->Run("Export", [&] {
        CObjTriMesh* model = MeshIn("Reduced");
        ASSERT_NE(model, nullptr);
        bool chosen = false;
        AnswerFileDialog(exported.string(), chosen);
        ASSERT_TRUE(SendFrameCommand(32876)) << "the frame offers the export";
        ChooseInSelection({model->GetName() + " (Reduced)"});
        WaitFor(chosen);
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(std::filesystem::exists(exported));
        CObjTriMesh read;
        ASSERT_EQ(CQNLImportData(1).ReadSTL(exported.string(), &read), 0);
        EXPECT_EQ(read.GetNumTriangles(), model->GetNumTriangles());

        // The model on the scan: every vertex near the scan's surface (the patches over what
        // no scan saw the farthest), most of them very near.
        const std::vector<float> out = DistancesTo(source, read.m_Points, 5.0f);
        EXPECT_LT(*std::max_element(out.begin(), out.end()), kPatchTolerance);
        EXPECT_LT(Rms(out), kModelRms);
        // The matched scans' points, where the model is made from.
        CObjPtCloud seen;
        seen.m_Points = scanned;
        seen.CalcBoundingBox();
        seen.UpdateGrid(0.5f);
        // Closed where the scan is: the model's largest border is its rim, where the scans end;
        // Fill Holes closed every other hole up to its limit, so each one left is larger (its
        // area as the fan of its border around its centre).
        std::vector<CQNLPt> rim;
        read.BuildEdges();
        std::vector<CObjPtCloud*> borders;
        CQNLMeshFunc().GetBorders(&read, borders);
        std::sort(borders.begin(), borders.end(),
                  [](CObjPtCloud* a, CObjPtCloud* b) { return a->GetNumPoints() > b->GetNumPoints(); });
        ASSERT_FALSE(borders.empty());
        EXPECT_LT(borders.size(), holesBeforeFilling) << "Fill Holes closed holes";
        for (size_t k = 0; k < borders.size(); ++k) {
            const std::vector<CQNLPt>& loop = borders[k]->m_Points;
            rim.insert(rim.end(), loop.begin(), loop.end());
            if (k > 0)
                EXPECT_GT(FanArea(loop), kFillLimit) << "a hole of " << loop.size() << " border points left open";
        }
        for (CObjPtCloud* border : borders)
            delete border;
        // The scan on the model where the matched scans cover it densely (away from the model's
        // borders; grazing views leave a few stray points elsewhere): every such scan vertex
        // within the tolerance of the model.
        const std::vector<float> toModel = DistancesTo(read, source.m_Points, 2.0f);
        // The rim's points near a scan vertex come from a grid, with a margin beyond kRim that
        // the float distances cannot bridge; the test of each stays the exact distance below.
        CObjPtCloud rimCloud;
        rimCloud.m_Points = rim;
        rimCloud.CalcBoundingBox();
        rimCloud.UpdateGrid(kRim);
        std::vector<CQNLPt*> rimNear;
        int far = 0, inside = 0;
        std::vector<CQNLPt*> near;
        for (size_t i = 0; i < toModel.size(); ++i) {
            const CQNLPt& p = source.m_Points[i];
            near.clear();
            seen.GetGrid()->GetPointsInRadius(p.x, p.y, p.z, near, kDense);
            if (near.size() < static_cast<size_t>(kDensePoints))
                continue;
            rimNear.clear();
            rimCloud.GetGrid()->GetPointsInRadius(p.x, p.y, p.z, rimNear, 1.01f * kRim);
            const bool nearRim = std::any_of(rimNear.begin(), rimNear.end(), [&p](const CQNLPt* r) {
                return std::hypot(r->x - p.x, r->y - p.y, r->z - p.z) < kRim;
            });
            if (nearRim)
                continue;
            ++inside;
            far += toModel[i] > kModelTolerance;
        }
        EXPECT_GT(inside, source.GetNumPoints() / 5) << "the scans covered much of the arch";
        EXPECT_EQ(far, 0) << "scan vertices off the model, of " << inside;
        const EdgeCensus edges = CountEdges(read);
        EXPECT_EQ(edges.nonManifold, 0);
        EXPECT_EQ(edges.inconsistent, 0);
    });

    stages->Run("Bad input", [&] {
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << "no stage before asked or complained";
        // An empty cloud (as a filter that left nothing gives it): meshing it says so and
        // changes nothing.
        auto* empty = new CObjPtCloud;
        empty->SetName("Empty");
        doc().AddObject(nullptr, empty, 0);
        const std::vector<std::string> before = DocumentContents(doc());
        const size_t earlier = messages.Texts().size();
        Command(33561, {"Empty"}, "Mesh Cloud", [](CQNLDialog& dlg) { PressButton(dlg, IDOK); });
        WaitFor(false, 10);
        ASSERT_EQ(messages.Texts().size(), earlier + 1) << "a clear message";
        EXPECT_EQ(DocumentContents(doc()), before);

        // A scan with no overlap: the matched scans' points as one scan, and the same 200 mm
        // off: matching them says that they do not overlap and moves nothing.
        auto* faraway = new CObjPtCloud;
        faraway->m_Points = scanned;
        for (CQNLPt& p : faraway->m_Points)
            p.x += 200.0f;
        faraway->SetName("Far scan");
        doc().AddObject(nullptr, faraway, 0);
        auto* near = new CObjPtCloud;
        near->m_Points = scanned;
        near->SetName("Near scan");
        doc().AddObject(nullptr, near, 0);
        const std::vector<std::string> unmatched = DocumentContents(doc());
        ASSERT_TRUE(SendFrameCommand(33071));
        ChooseInSelection({"Far scan", "Near scan"});
        auto* match = dynamic_cast<CUniMatchDlg*>(view.GetActiveElement());
        ASSERT_NE(match, nullptr);
        PressButton(*match, IDOK);
        WaitFor(false, 10);
        ASSERT_EQ(messages.Texts().size(), earlier + 2) << "a clear message";
        EXPECT_EQ(messages.Texts().back(), CUniMatchDlg::kNoOverlapText);
        EXPECT_EQ(DocumentContents(doc()), unmatched) << "nothing was matched";
    });

    stages->Run("Save, quit, start again and reopen", [&] { SaveQuitRestartReopen(run, folder); });
}
