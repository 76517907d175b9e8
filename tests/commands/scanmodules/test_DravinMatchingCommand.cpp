// The restricted matching of turntable scans (33188) through the dispatcher on a series shot in
// code from the lower jaw scan on a simulated turntable, the camera-frame matrices and the
// refusals.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "scanmodules/dravin/CDravinMatching.h"
#include "scanmodules/dravin/CDravinRotScanning.h"
#include "tests/scanmodules/ScanFixtures.h"
#include "tests/support/RotationSeries.h"
#include "tools/scanmodules/CDravinRotMatchingDlg.h"

namespace {

// Scans shot at known turntable angles, all displaced by this one distance along the device's
// direction, must be put back where their points truly lie. AddSeries creates the simulated
// turntable, loads the calibration, shoots the series and keeps a copy of each shot, against which
// PlacementError measures a result. The matching is then run through the command and its mode
// dialog, or called directly with a mode number to get at the matrices. The camera-matrix test at
// the end needs no scans.
constexpr float kH = 0.8f;

class DravinMatchingCommand : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        // The base class comes first; the options are set after it so that its set-up cannot
        // overwrite them.
        MeshCommandFixture::SetUp();
        // Matching refuses to run with a resolution of 0, so each test starts with a usable one.
        App().m_DravinOptions.Resolution = 0.05f;
    }
    // The series at the angles in the document (the calibration loaded); false without the
    // shared scans.
    bool AddSeries(const std::vector<int>& angles)
    {
        CObjTriMesh mesh;
        // Nothing has been added to the document yet at this point, so a caller can simply skip
        // the test.
        if (!scan_fixtures::ReadMesh("dental/lower_full_16k.stl", mesh))
            return false;
        float box[6];
        mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        // The middle of the box in x and y, at its lowest z.
        const float centre[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, box[4]};
        m_pDevice = std::make_unique<rotation_series::SimulatedTurntable>(centre);
        QnlLoadDravinCalibration();
        m_Shots = rotation_series::Shoot(mesh, angles, kH, 720, 540);
        for (CObjPtCloud* shot : m_Shots) {
            // Copied before any command sees the shot: errors are measured from these points, and
            // the scan ids are compared with them later.
            m_Originals.push_back(*shot);
            Doc().AddObject(nullptr, shot, 0);
        }
        return true;
    }
    // Root-mean-square distance of the matched copy from where the scan's points truly lie:
    // T(angle) (p + h d).
    float PlacementError(const CObjPtCloud& original, const CObjPtCloud& matched) const
    {
        float d[3], R[9], t[3];
        m_pDevice->Direction(d);
        CDravinRotScanning().GetScanTransform(CDravinRotScanning::AngleOf(original.m_nScanId), R, t);
        // A double, so that small squares are not lost as the total grows.
        double sum = 0.0;
        // Points are paired by index, so the matched cloud needs the same points in the same
        // order, and the original at least one, as the sum is divided by its count.
        for (size_t i = 0; i < original.m_Points.size(); ++i) {
            const CQNLPt& p = original.m_Points[i];
            // Undoes the displacement before the turn is applied: with d = (0, 0, 1), the point
            // (1, 2, 3) becomes (1, 2, 3.8).
            const float q[3] = {p.x + kH * d[0], p.y + kH * d[1], p.z + kH * d[2]};
            const CQNLPt& m = matched.m_Points[i];
            const float e[3] = {R[0] * q[0] + R[1] * q[1] + R[2] * q[2] + t[0] - m.x,
                                R[3] * q[0] + R[4] * q[1] + R[5] * q[2] + t[1] - m.y,
                                R[6] * q[0] + R[7] * q[1] + R[8] * q[2] + t[2] - m.z};
            sum += e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        }
        return static_cast<float>(std::sqrt(sum / static_cast<double>(original.m_Points.size())));
    }
    static void AnswerMode(int expectedPreset, int mode)
    {
        // Captured by value, because the callback runs inside a later RunOn, when the parameters
        // are gone. Buttons 1033 to 1036 stand for modes 0 to 3, so mode 2 is button 1035.
        HeadlessDialogs().m_ModalScript.push_back([=](CQNLDialog& d) {
            EXPECT_EQ(d.GetTemplateId(), CDravinRotMatchingDlg::IDD);
            EXPECT_EQ(d.GetCheckedRadioButton(1033, 1036), 1033 + expectedPreset);
            d.UserClick(1033 + mode);
            d.UserClick(IDOK);
        });
    }
    std::unique_ptr<rotation_series::SimulatedTurntable> m_pDevice;
    std::vector<CObjPtCloud*> m_Shots;
    // Runs parallel to m_Shots: entry i is the copy of shot i.
    std::vector<CObjPtCloud> m_Originals;
};

} // namespace

TEST_F(DravinMatchingCommand, TranslationOnlyPlacesEveryScanOfTheSeries)
{
    if (!AddSeries(rotation_series::EveryThirtyDegrees()))
        GTEST_SKIP() << "the shared scans are not present";
    // Any selection order: each scan gets its own matrix.
    std::vector<CQNLObject*> selection(m_Shots.rbegin(), m_Shots.rend());
    // With twelve scans numbered 0 to 11 the order becomes 6, 5, ... 0, 11, ... 7. The series must
    // have at least five scans for this step.
    std::rotate(selection.begin(), selection.begin() + 5, selection.end());
    AnswerMode(2, 2);
    RunOn(33188, selection);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    EXPECT_TRUE(m_pLog->Has("Kameraverschiebung + Matching translatorisch\n"));
    EXPECT_TRUE(m_pLog->Has("\nResult Z-Alignment, deltaH = "));
    EXPECT_TRUE(m_pLog->Has("\nMatrizen im Kamera-Links-Koordinatensystem:\n"));
    std::vector<CObjPtCloud*> matched;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Matched")
            matched.push_back(static_cast<CObjPtCloud*>(o));
    ASSERT_EQ(matched.size(), m_Shots.size());
    for (const CObjPtCloud& original : m_Originals) {
        // Looked up by name, since the order of the results is not relied on.
        auto it = std::find_if(matched.begin(), matched.end(),
                               [&](CObjPtCloud* m) { return m->GetName() == original.GetName(); });
        ASSERT_NE(it, matched.end()) << original.GetName();
        // Has to stop the test on a mismatch, because PlacementError indexes both clouds alike.
        ASSERT_EQ((*it)->GetNumPoints(), original.GetNumPoints());
        EXPECT_LT(PlacementError(original, **it), 0.05f) << original.GetName();
    }
    for (size_t i = 0; i < m_Shots.size(); ++i)
        EXPECT_EQ(m_Shots[i]->m_nScanId, m_Originals[i].m_nScanId) << "the masks go into the working copies only";
    EXPECT_EQ(UndoText(), "Undo Matching\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Objects().size(), m_Shots.size());
}

TEST_F(DravinMatchingCommand, PlacementOnlyAndAxisFrameTranslationKeepTheCalibratedTurns)
{
    if (!AddSeries({0, 30, 60, 90, 300, 330}))
        GTEST_SKIP() << "the shared scans are not present";
    CDravinMatching matching;
    // One 4 x 4 matrix of 16 floats per scan, in the order of m_Shots; that of scan 2 starts at
    // 32.
    std::vector<float> placed(16 * m_Shots.size()), xy(16 * m_Shots.size());
    ASSERT_EQ(matching.MatchRotationScans(m_Shots, 0, true, placed.data()), 0);
    ASSERT_EQ(matching.MatchRotationScans(m_Shots, 3, true, xy.data()), 0);
    for (size_t i = 0; i < m_Shots.size(); ++i) {
        const float* a = &placed[16 * i];
        const float* b = &xy[16 * i];
        // Each matrix is stored by rows, so the rotation is at 0-2, 4-6 and 8-10, and the shift at
        // 3, 7 and 11, where the two modes may differ.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(a[4 * r + c], b[4 * r + c], 1e-5f) << "mode 3 leaves the rotation";
        EXPECT_EQ(b[12], 0.0f);
        EXPECT_EQ(b[15], 1.0f);
        // Mode 0 is the calibrated placement with the displacement h applied.
        float R[9], t[3];
        // The resolution must be the one the matching ran with, or the shift comes back in the
        // wrong scale.
        CDravinMatching::FromCameraMatrix(a, 0.05f, R, t);
        CObjPtCloud moved;
        CQNLPtCloudFunc().TransformCloud(m_Shots[i], &moved, R, t);
        EXPECT_LT(PlacementError(m_Originals[i], moved), 0.05f) << i;
    }
}

TEST_F(DravinMatchingCommand, FailuresSaySoAndChangeNothing)
{
    if (!AddSeries({0, 30}))
        GTEST_SKIP() << "the shared scans are not present";
    const std::string before = UndoText();
    struct Case {
        std::vector<CQNLObject*> selection;
        float resolution;
        const char* message;
    };
    // The first case has a good resolution but only one scan, the second has enough scans but no
    // resolution.
    const Case cases[] = {
        {{m_Shots[0]}, 0.05f, "Matching 2-Dim failed: the camera displacement was not found."},
        {{m_Shots[0], m_Shots[1]}, 0.0f,
         "Matching 2-Dim: the resolution in the Dravin settings is 0 or the rotation scanner is not calibrated."},
    };
    for (const Case& c : cases) {
        HeadlessUI().Reset();
        App().m_DravinOptions.Resolution = c.resolution;
        AnswerMode(2, 2);
        RunOn(33188, c.selection);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Objects().size(), 2u);
        EXPECT_EQ(UndoText(), before);
    }
    // A calibration that cannot place scans is refused the same way.
    App().m_DravinOptions.Resolution = 0.05f;
    // The source and the calibration already loaded are separate, so both are cleared.
    SetQnlDravinCalibrationSource(nullptr);
    *GetRotScanStaticCell() = CDravinRotCalibration{};
    CDravinMatching matching;
    // Two scans of 16 floats each.
    std::vector<float> matrices(32);
    EXPECT_EQ(matching.MatchRotationScans(m_Shots, 2, true, matrices.data()), -2);
}

TEST(DravinCameraMatrix, IdentityAndTheWayBack)
{
    CMonitorLogCapture log;
    // Nine rotation entries column by column, then the shift.
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float M[16];
    CDravinMatching::ToCameraMatrix(identity, 0.05f, M);
    CDravinMatching matching;
    matching.LogCameraMatrices(M, 1);
    // Row 0 takes the negated t1, and a negative zero would print with a minus sign, so this text
    // also demands plain zeros.
    EXPECT_EQ(log.Text(), "  1.000000  0.000000  0.000000  0.000000\n"
                          "  0.000000  1.000000  0.000000  0.000000\n"
                          "  0.000000  0.000000  1.000000  0.000000\n"
                          "  0.000000  0.000000  0.000000  1.000000\n\n");

    // A turn about (1, 2, 3) by 0.4 rad and a shift, column by column, there and back.
    const float c = std::cos(0.4f), s = std::sin(0.4f), k = 1.0f / std::sqrt(14.0f);
    const float x = k, y = 2 * k, z = 3 * k, C = 1 - c;
    const float rows[9] = {c + x * x * C,     x * y * C - z * s, x * z * C + y * s, y * x * C + z * s, c + y * y * C,
                           y * z * C - x * s, z * x * C - y * s, z * y * C + x * s, c + z * z * C};
    float T[12];
    // Turns rows into columns: rows[1], in row 0 and column 1, goes to T[3].
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            T[3 * col + r] = rows[3 * r + col];
    T[9] = 1.5f, T[10] = -2.0f, T[11] = 0.25f;
    CDravinMatching::ToCameraMatrix(T, 0.05f, M);
    // t1 is -2, so the entry is 2 / 0.05 = 40.
    EXPECT_FLOAT_EQ(M[3], 2.0f / 0.05f) << "row 0 ends with -t1 / g";
    float R[9], t[3];
    CDravinMatching::FromCameraMatrix(M, 0.05f, R, t);
    // The way back returns the rotation by rows, unlike the column order that went in.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(R[i], rows[i], 1e-6f) << i;
    EXPECT_NEAR(t[0], 1.5f, 1e-5f);
    EXPECT_NEAR(t[1], -2.0f, 1e-5f);
    EXPECT_NEAR(t[2], 0.25f, 1e-5f);
}
