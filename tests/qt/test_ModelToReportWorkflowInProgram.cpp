// From a model to an inspection report in the real program, as the user works: a scan of an
// upper arch and an intraoral scan of another upper arch (the nominal) imported through File >
// Import; "Inspection" with three pick pairs on the ends and the front of both arches (each
// picked from the view that looks onto the teeth), closed after the pre-registration; "Best Fit"
// of the pre-registered scan onto the nominal; "Compare" and its "Report", whose page is read
// back: its count, range, mean and RMS equal the signed closest-point distances computed here.
// Pre-registration and best fit are undone and redone; the best fit is first stopped with ESC.
// A nominal with no common area gets a clear message and changes nothing. At the end the
// document is saved as a workspace, the program quit, started again and the workspace reopened
// whole.
#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "analysis/inspection/CQNLNominalDistances.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/UrlRecordingUI.h"
#include "tests/qt/WorkflowCommands.h"
#include "tests/qt/WorkflowRestart.h"
#include "tests/qt/WorkflowStages.h"
#include "tests/support/TestSupport.h"
#include "tools/inspection/CBestFitDlg.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/CCompareSRadDlg.h"
#include "tools/inspection/CInspectionMetaDlg.h"
#include "tools/inspection/InspectionTools.h"

namespace {

constexpr float kCheckingDistance = 5.0f;

// Three landmarks of an arch: the ends of the arch (cusps highest along the occlusal
// direction at either end of its width, x) and the front (the point of the middle strip
// farthest from the line of the ends), with the occlusal direction (the mean vertex normal).
struct CArchLandmarks {
    CQNLPt left, right, front;
    float occlusal[3];
};

CArchLandmarks Landmarks(const CObjTriMesh& arch)
{
    CArchLandmarks out{};
    double n[3] = {0, 0, 0};
    float xmin = 1e9f, xmax = -1e9f;
    for (const CQNLPt& p : arch.m_Points) {
        n[0] += p.nx, n[1] += p.ny, n[2] += p.nz;
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    }
    const double length = std::hypot(n[0], n[1], n[2]);
    for (int k = 0; k < 3; ++k)
        out.occlusal[k] = static_cast<float>(n[k] / length);
    const auto height = [&out](const CQNLPt& p) { return p.x * out.occlusal[0] + p.y * out.occlusal[1] + p.z * out.occlusal[2]; };
    const auto facing = [&out](const CQNLPt& p) {
        return p.nx * out.occlusal[0] + p.ny * out.occlusal[1] + p.nz * out.occlusal[2] > 0.6f;
    };
    const CQNLPt* left = nullptr;
    const CQNLPt* right = nullptr;
    for (const CQNLPt& p : arch.m_Points) {
        if (!facing(p))
            continue;
        if (p.x < xmin + 6 && (!left || height(p) > height(*left)))
            left = &p;
        if (p.x > xmax - 6 && (!right || height(p) > height(*right)))
            right = &p;
    }
    out.left = *left, out.right = *right;
    // The depth axis: occlusal x width (x).
    const float d[3] = {0.0f, out.occlusal[2], -out.occlusal[1]};
    const float mid = 0.5f * ((left->x + right->x) * d[0] + (left->y + right->y) * d[1] + (left->z + right->z) * d[2]);
    const float xmid = 0.5f * (xmin + xmax);
    const CQNLPt* front = nullptr;
    for (const CQNLPt& p : arch.m_Points)
        if (facing(p) && std::fabs(p.x - xmid) < 4) {
            const float depth = std::fabs(p.x * d[0] + p.y * d[1] + p.z * d[2] - mid);
            if (!front || depth > std::fabs(front->x * d[0] + front->y * d[1] + front->z * d[2] - mid))
                front = &p;
        }
    out.front = *front;
    return out;
}

// The turning sense of left, right, front about the occlusal direction (+1 or -1).
int Handedness(const CArchLandmarks& m)
{
    const float a[3] = {m.right.x - m.left.x, m.right.y - m.left.y, m.right.z - m.left.z};
    const float b[3] = {m.front.x - m.left.x, m.front.y - m.left.y, m.front.z - m.left.z};
    const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return c[0] * m.occlusal[0] + c[1] * m.occlusal[1] + c[2] * m.occlusal[2] > 0 ? 1 : -1;
}

// The figures of the report page: its data rows' values by label.
std::map<std::string, std::string> ReportFigures(const std::filesystem::path& page)
{
    std::ifstream in(page, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, std::string> out;
    const std::string html = text.str();
    const std::regex row("<font size=\"-1\">([^<]+:)<br>\\s*</font></td>\\s*<td style=\"vertical-align: top;\"><font "
                         "size=\"-1\">([^<]*)<br>");
    for (std::sregex_iterator it(html.begin(), html.end(), row), end; it != end; ++it)
        out[(*it)[1].str()] = (*it)[2].str();
    return out;
}

// The signed distances of the measured mesh's vertices to the nominal mesh within the checking
// distance, computed here: the closest triangle of the nominal and the side its normal points
// to; a point whose closest point lies on the nominal's open border has none.
CQNLDistanceStats DirectDistances(CObjTriMesh& nominal, const CObjTriMesh& measured, float maxDistance)
{
    nominal.UpdateEdges();
    nominal.UpdateMeshGrid(3.0f * nominal.GetAverageEdgeLength());
    std::map<std::pair<int, int>, int> uses;
    for (const CQNLMeshTri& t : nominal.m_Triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[{std::min(t.v[k], t.v[(k + 1) % 3]), std::max(t.v[k], t.v[(k + 1) % 3])}];
    std::vector<bool> border(nominal.m_Points.size(), false);
    for (const auto& [edge, count] : uses)
        if (count == 1)
            border[edge.first] = border[edge.second] = true;
    CQNLDistanceStats stats;
    for (const CQNLPt& p : measured.m_Points) {
        float s = 0, t = 0, d = 0;
        int code = 0;
        const float at[3] = {p.x, p.y, p.z};
        const CQNLMeshTri* tri = nominal.GetMeshGrid()->FindClosestTriangle(at, maxDistance, s, t, d, code, 1);
        if (!tri)
            continue;
        // Edges 1..3 run from corner code-1 to the next; corners 4..6.
        const bool onBorder = (code >= 1 && code <= 3 && border[tri->v[code - 1]] && border[tri->v[code % 3]]) ||
                              (code >= 4 && code <= 6 && border[tri->v[code - 4]]);
        if (!onBorder)
            stats.Add(d);
    }
    return stats;
}

class ModelToReportWorkflowInProgram : public ::testing::Test {
protected:
    CQNLDoc& doc() { return run->Doc(); }
    CQNLView& view() { return *LeftPaneView(*run); }
    CObjTriMesh* MeshIn(const std::string& group) { return FirstOfGroup<CObjTriMesh>(doc(), group); }
    // The view of the tool bar that looks most directly onto the side the direction points to.
    void LookAgainst(const float* direction)
    {
        const char* best = nullptr;
        float bestDot = 2;
        for (const char* side : {"Top", "Bottom", "Left", "Right", "Front", "Back"}) {
            ASSERT_TRUE(run->ClickToolButton(side)) << side;
            float v[3];
            view().MakeCurrent();
            view().m_OpenGLFunc.GetViewDirection(v);
            const float dot = v[0] * direction[0] + v[1] * direction[1] + v[2] * direction[2];
            if (dot < bestDot)
                bestDot = dot, best = side;
        }
        ASSERT_TRUE(run->ClickToolButton(best));
        QApplication::processEvents();
    }
    // SHIFT-picks the landmark from the view onto its side; the pick must land near it.
    void PickAt(const CQNLPt& at, const float* occlusal, const CObjPtCloud& picks)
    {
        LookAgainst(occlusal);
        const int before = picks.GetNumPoints();
        ShiftClick(run->window->Pane(kLeftPane), PixelOf(view(), at));
        QApplication::processEvents();
        ASSERT_EQ(picks.GetNumPoints(), before + 1) << "the pick hit the scan";
        const CQNLPt& p = picks.m_Points.back();
        // Near where the user aimed (another cusp in front may take the pick).
        EXPECT_LT(std::hypot(p.x - at.x, p.y - at.y, p.z - at.z), 5.0f);
    }

    std::optional<CProgramRun> run;
    std::optional<CWorkflowStages> stages;
    std::filesystem::path folder;
};

} // namespace

TEST_F(ModelToReportWorkflowInProgram, PreRegisteredBestFittedComparedAndReported)
{
    const std::string measuredFile = SharedDataPath("dental/upper_16k_b.ply");
    const std::string nominalFile = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(measuredFile) || !std::filesystem::exists(nominalFile))
        GTEST_SKIP() << "shared scan folder absent";
    folder = StartFreshWorkflow(run, "workflow-model-to-report");
    ASSERT_TRUE(run->started);
    const std::filesystem::path data = folder / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    stages.emplace(folder, [this]() -> QWidget* { return run ? run->window.get() : nullptr; });
    CUrlRecordingUI ui(QnlUI());
    // Every message box is kept and closed (a stage that asks nothing never waits for ever);
    // only the bad input gets messages.
    CMessageTexts messages;
    CObjTriMesh* nominal = nullptr;
    CObjTriMesh* measured = nullptr;

    stages->Run("Import", [&] {
        ImportThroughFileMenu(*run, nominalFile);
        ImportThroughFileMenu(*run, measuredFile);
        nominal = dynamic_cast<CObjTriMesh*>(doc().m_Objects.FindByName("upper_ios_100k"));
        measured = dynamic_cast<CObjTriMesh*>(doc().m_Objects.FindByName("upper_16k_b"));
        ASSERT_TRUE(nominal && measured);
    });

    stages->Run("Pre-Registration", [&] {
        CArchLandmarks m = Landmarks(*measured), n = Landmarks(*nominal);
        if (Handedness(m) != Handedness(n))
            std::swap(n.left, n.right);
        RunUndoableStage(*run, "Pre-Registration", false, [&] {
            ASSERT_TRUE(SendFrameCommand(33217)) << "the frame offers the inspection";
            ChooseInSelection({"upper_16k_b"});
            auto* inspection = dynamic_cast<CInspectionMetaDlg*>(view().GetActiveElement());
            ASSERT_NE(inspection, nullptr);
            ASSERT_EQ(inspection->m_NominalObjects, std::vector<CQNLObject*>{nominal});
            PressButton(*inspection, CInspectionMetaDlg::IDC_PRE_REGISTRATION);
            for (const CQNLPt* at : {&m.left, &m.right, &m.front})
                PickAt(*at, m.occlusal, inspection->m_MeasuredPicks);
            QTest::keyClick(run->window->Pane(kLeftPane), Qt::Key_Return);
            ASSERT_EQ(inspection->m_nState, 2) << "ENTER: the nominal picks";
            for (const CQNLPt* at : {&n.left, &n.right, &n.front})
                PickAt(*at, n.occlusal, inspection->m_NominalPicks);
            ASSERT_EQ(inspection->m_nState, 0) << "the third nominal pick ends the picking";
            ASSERT_NE(MeshIn("Pre-Registrated"), nullptr);
            // Closed with its window's close button (the tool has no button of its own).
            QnlQtDialogPeer(*inspection)->Window()->close();
            QApplication::processEvents();
            EXPECT_EQ(view().GetActiveElement(), nullptr);
        });
    });

    stages->Run("Best Fit", [&] {
        CObjTriMesh* pre = MeshIn("Pre-Registrated");
        ASSERT_NE(pre, nullptr);
        RunUndoableStage(*run, "Registration", true, [&] {
            ASSERT_TRUE(SendFrameCommand(33072)) << "the frame offers the best fit";
            ChooseInSelection({"upper_16k_b"});
            ChooseInSelection({"upper_ios_100k"});
            auto* fit = dynamic_cast<CBestFitDlg*>(view().GetActiveElement());
            ASSERT_NE(fit, nullptr) << "Best-Fit Registration opened";
            PressButton(*fit, IDOK);
            QApplication::processEvents();
        });
        CObjTriMesh* fitted = MeshIn("Registrated");
        ASSERT_NE(fitted, nullptr);
        EXPECT_LT(DirectDistances(*nominal, *fitted, kCheckingDistance).Rms(),
                  DirectDistances(*nominal, *pre, kCheckingDistance).Rms())
            << "the best fit brought the scan nearer to the nominal";
    });

    stages->Run("Compare and Report", [&] {
        CObjTriMesh* fitted = MeshIn("Registrated");
        ASSERT_NE(fitted, nullptr);
        const std::vector<std::string> before = DocumentContents(doc());
        bool asked = false;
        AnswerDialogTitled("Compare With Nominal", asked, [](CQNLDialog& dlg) { PressButton(dlg, IDOK); });
        ASSERT_TRUE(SendFrameCommand(32919)) << "the frame offers the comparison";
        ChooseInSelection({"upper_16k_b (Registrated)"});
        ChooseInSelection({"upper_ios_100k"});
        WaitFor(asked);
        ASSERT_TRUE(asked) << "the checking distance was asked";
        auto* compare = dynamic_cast<CCompareNewDlg*>(view().GetActiveElement());
        ASSERT_NE(compare, nullptr);
        PressButton(*compare, CCompareNewDlg::IDC_REPORT);
        const std::filesystem::path reports = data / "Tarvok Systems" / "Reports";
        ASSERT_TRUE(std::filesystem::is_directory(reports));
        std::vector<std::filesystem::path> pages;
        for (const auto& entry : std::filesystem::directory_iterator(reports))
            pages.push_back(entry.path() / "Report.html");
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(ui.urls.size(), 1u) << "the page is shown";
        const std::map<std::string, std::string> figures = ReportFigures(pages[0]);
        const CQNLDistanceStats direct = DirectDistances(*nominal, *fitted, kCheckingDistance);
        ASSERT_GT(direct.count, fitted->GetNumPoints() / 2);
        char range[96], mean[48], rms[48];
        std::snprintf(range, sizeof range, "%.5f bis +%.5f mm", direct.minimum, direct.maximum);
        std::snprintf(mean, sizeof mean, "%.5f mm", direct.Average());
        std::snprintf(rms, sizeof rms, "%.5f", direct.Rms());
        EXPECT_EQ(figures.at("Messwerte:"), std::to_string(direct.count));
        EXPECT_EQ(figures.at("Wertebereich:"), range);
        EXPECT_EQ(figures.at("Durchschnitt:"), mean);
        EXPECT_EQ(figures.at("RMS-Fehler:"), rms);
        QTest::keyClick(run->window->Pane(kLeftPane), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(view().GetActiveElement(), nullptr);
        EXPECT_EQ(DocumentContents(doc()), before) << "the comparison changed nothing";
    });

    stages->Run("Bad input", [&] {
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << "no stage before asked or complained";
        // A nominal with no common area: the scan moved far away.
        auto* faraway = new CObjTriMesh(*nominal);
        for (CQNLPt& p : faraway->m_Points)
            p.z += 200.0f;
        faraway->CalcBoundingBox();
        faraway->SetName("Far nominal");
        doc().AddObject(nullptr, faraway, 0);
        const std::vector<std::string> before = DocumentContents(doc());
        const size_t earlier = messages.Texts().size();
        bool asked = false;
        AnswerDialogTitled("Compare With Nominal", asked, [](CQNLDialog& dlg) { PressButton(dlg, IDOK); });
        ASSERT_TRUE(SendFrameCommand(32919));
        ChooseInSelection({"upper_16k_b (Registrated)"});
        ChooseInSelection({"Far nominal"});
        WaitFor(asked);
        WaitFor(false, 10);
        ASSERT_EQ(messages.Texts().size(), earlier + 1) << "a clear message";
        EXPECT_EQ(messages.Texts().back(), QnlNoCommonAreaText(kCheckingDistance));
        EXPECT_EQ(view().GetActiveElement(), nullptr) << "nothing opened";
        EXPECT_EQ(DocumentContents(doc()), before);
    });

    stages->Run("Save, quit, start again and reopen", [&] { SaveQuitRestartReopen(run, folder); });
    unsetenv("XDG_DATA_HOME");
}
