// The rotation-scanner and Plenk matchings in the real program with its Qt windows: the
// Dravin settings (33115) are typed into dialog 345; "Matching 2-Dim" (33188) places a
// turntable series of the lower jaw scan, shot on a simulated turntable, within 0.05 mm; and
// the Plenk "Matching" (33234) brings shots of the intra-oral scan, placed by slightly wrong
// poses, back within 0.05 mm. Both go through the main window's command route.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program/CDravinOptionsDlg.h"
#include "app/program/CQNLApp.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/io/CQNLImportData.h"
#include "scanmodules/dravin/CDravinRotScanning.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/RotationSeries.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VeltScanSeries.h"
#include "tools/scanmodules/CVeltMatchingDlg.h"

namespace {

// The Dravin settings typed into dialog 345 through the frame's command route.
void TypeDravinSettings(const char* resolution, const char* xyRadius)
{
    // The answer is queued before the command is sent and waits for the dialog. The two texts are
    // captured as pointers, so they must stay valid until it has run; the callers pass literals.
    bool answered = false;
    AnswerThenOk(answered, [=](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Dravin Einstellungen");
        EXPECT_EQ(dlg.GetDlgItemText(CDravinOptionsDlg::IDC_RESOLUTION), "0") << "0 at every start";
        dlg.UserSetText(CDravinOptionsDlg::IDC_RESOLUTION, resolution);
        dlg.UserSetText(CDravinOptionsDlg::IDC_XY_CALIBRATION, xyRadius);
    });
    ASSERT_TRUE(SendFrameCommand(33115)) << "the frame offers the Dravin settings";
    // The wait allows for a dialog that is answered only after the command has returned.
    WaitFor(answered, 500);
    ASSERT_TRUE(answered);
}

// Every scan in the selection dialog, then OK.
void ChooseAll()
{
    // The dialog is looked up as an open window after the command has returned, so it is worked
    // directly here and not through a queued answer.
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr) << "several scans: the user chooses";
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    // This OK starts the matching, which opens the next dialog. Callers therefore queue the answer
    // for that one before they call ChooseAll.
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDOK), Qt::LeftButton);
}

// The clouds come in document order, which need not be the order of the shots, so callers look
// them up by name.
std::vector<CObjPtCloud*> Matched(CQNLDoc& doc)
{
    std::vector<CObjPtCloud*> out;
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == "Matched")
            out.push_back(dynamic_cast<CObjPtCloud*>(o));
    return out;
}

} // namespace

// The shots come from a simulated turntable, so the right place of each point can be calculated
// and compared with what the matching gives.
TEST(DravinPlenkInProgram, SettingsThenTheTurntableSeriesPlacedByMatching2Dim)
{
    const std::string file = SharedDataPath("dental/lower_full_16k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-dravin-matching");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    TypeDravinSettings("0.05", "5");
    CQNLApp* app = QnlGetApp();
    ASSERT_NE(app, nullptr);
    // Shows that the typed texts reached the program's options as numbers.
    EXPECT_FLOAT_EQ(app->m_DravinOptions.Resolution, 0.05f);
    EXPECT_FLOAT_EQ(app->m_DravinOptions.XYCalibRadius, 5.0f);

    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &mesh), 0);
    mesh.CalcBoundingBox();
    float box[6];
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The axis goes through the middle of the box in x and y, at the height box[4]. A box from 0
    // to 60 in x and from -20 to 20 in y gives (30, 0).
    const float axisPoint[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, box[4]};
    // Set up before the calibration is loaded, and kept to the end of the test because the
    // comparison asks it for its direction.
    rotation_series::SimulatedTurntable device(axisPoint);
    ASSERT_EQ(QnlLoadDravinCalibration(), 0);
    const float h = 0.8f;
    std::vector<CObjPtCloud*> shots = rotation_series::Shoot(mesh, rotation_series::EveryThirtyDegrees(), h, 720, 540);
    std::vector<CObjPtCloud> originals;
    for (CObjPtCloud* shot : shots) {
        // Copied by value before the document gets the shot, so the comparison has the points and
        // the scan id as they were before the matching.
        originals.push_back(*shot);
        shot->SetDisplayMode(CQNLObject::kPoints);
        run.Doc().AddObject(nullptr, shot, 0);
    }
    QApplication::processEvents();

    bool mode = false;
    // Queued before the command, although the selection dialog comes first; the mode dialog opens
    // only once the scans are chosen.
    AnswerThenOk(mode, [](CQNLDialog& dlg, QWidget*) {
        EXPECT_EQ(dlg.GetCheckedRadioButton(1033, 1036), 1035) << "translation only is preset";
    });
    ASSERT_TRUE(SendFrameCommand(33188)) << "the frame offers Matching 2-Dim";
    ChooseAll();
    WaitFor(mode, 1500);
    ASSERT_TRUE(mode) << "the mode dialog appeared";
    QApplication::processEvents();

    const std::vector<CObjPtCloud*> results = Matched(run.Doc());
    ASSERT_EQ(results.size(), shots.size());
    float d[3];
    device.Direction(d);
    for (const CObjPtCloud& original : originals) {
        const CObjPtCloud* result = nullptr;
        for (CObjPtCloud* r : results)
            if (r->GetName() == original.GetName())
                result = r;
        ASSERT_NE(result, nullptr) << original.GetName();
        float R[9], t[3];
        // The expected placing follows from the shot's own scan id: the id gives the turntable
        // angle, and the angle gives the rotation R and the shift t.
        CDravinRotScanning().GetScanTransform(CDravinRotScanning::AngleOf(original.m_nScanId), R, t);
        double sum = 0.0;
        // Points are paired by index, so the matching has to keep their number and order.
        for (int i = 0; i < original.GetNumPoints(); ++i) {
            const CQNLPt& p = original.m_Points[static_cast<size_t>(i)];
            const CQNLPt& m = result->m_Points[static_cast<size_t>(i)];
            // The point is first moved by h = 0.8 along the device's direction, the same h the
            // shots were made with, and only then rotated and shifted.
            const float q[3] = {p.x + h * d[0], p.y + h * d[1], p.z + h * d[2]};
            for (int r = 0; r < 3; ++r) {
                // R is stored row by row: for r = 1 the terms are R[3], R[4], R[5] and t[1]. The
                // matched point is read as three consecutive floats from x on.
                const float e = R[3 * r] * q[0] + R[3 * r + 1] * q[1] + R[3 * r + 2] * q[2] + t[r] - (&m.x)[r];
                sum += e * e;
            }
        }
        // Root mean square of the 3D distance. An error of 0.02 on each axis gives about 0.035 and
        // passes; 0.03 on each axis gives about 0.052 and fails.
        EXPECT_LT(std::sqrt(sum / original.GetNumPoints()), 0.05) << original.GetName();
    }
}

// Each shot has a known true pose and is put into the document with a small error on top of it;
// the matching has to remove the errors between the shots.
TEST(DravinPlenkInProgram, SettingsThenPlenkMatchingOfAShotSeries)
{
    using namespace velt_series;
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-plenk-matching");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    TypeDravinSettings("0.02", "4");

    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &mesh), 0);
    // Only the first eight of the listed positions are shot.
    std::vector<Shot> shots =
        ShootSeries(mesh, std::vector<std::pair<int, int>>(kTenPositions.begin(), kTenPositions.begin() + 8));
    std::vector<Pose> placed;
    for (size_t i = 0; i < shots.size(); ++i) {
        // The normals are computed on the shot's own grid of width by height, before the cloud is
        // transformed into its place.
        GridNormals(shots[i].local, shots[i].width, shots[i].height);
        // The error is applied after the true pose. The result is kept, because the pose of shot 0
        // is needed again for the comparison.
        placed.push_back(ErrorOf(static_cast<int>(i)).After(shots[i].pose));
        auto* scan = new CObjPtCloud;
        CQNLPtCloudFunc().TransformCloud(&shots[i].local, scan, placed.back().R, placed.back().t);
        scan->SetName("Shot " + std::to_string(i));
        scan->SetDisplayMode(CQNLObject::kPoints);
        run.Doc().AddObject(nullptr, scan, 0);
    }
    QApplication::processEvents();

    bool matched = false;
    AnswerThenOk(matched, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Match Scans");
        EXPECT_EQ(dlg.GetDlgItemText(CVeltMatchingDlg::IDC_SEARCH_RADIUS), "10");
        EXPECT_EQ(dlg.GetDlgItemText(CVeltMatchingDlg::IDC_PRECISION), "4");
    });
    ASSERT_TRUE(SendFrameCommand(33234)) << "the frame offers the Plenk matching";
    ChooseAll();
    WaitFor(matched, 1500);
    ASSERT_TRUE(matched) << "the matching dialog appeared";
    QApplication::processEvents();

    const std::vector<CObjPtCloud*> results = Matched(run.Doc());
    ASSERT_EQ(results.size(), shots.size());
    // Matching aligns the shots with each other, so the whole set may keep the error of the first
    // one. For shot 0, gauge after its true pose gives placed[0], exactly where it was put; the
    // other shots are expected to be off by that same movement.
    const Pose gauge = placed[0].After(shots[0].pose.Inverse());
    for (size_t i = 0; i < shots.size(); ++i) {
        // The name built from the index links a result to its shot.
        const CObjPtCloud* result = ShotNamed(results, i);
        ASSERT_NE(result, nullptr) << i;
        EXPECT_LT(RmsFromTruth(*result, shots[i].local, gauge.After(shots[i].pose)), 0.05) << "shot " << i;
    }
}
