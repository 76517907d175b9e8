// Segment Scans, Process Meshes and Evaluate Alignment through the dispatcher, and the
// distances along a view direction to several reference meshes.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshPoints.h"
#include "registration/jawalign/CQNLJawAlignFunc.h"
#include "registration/jawalign/CQNLJawAlignTools.h"
#include "tests/commands/registration/JawAlignFixture.h"
#include "tools/measuring/CDisplayConfValDlg.h"

namespace {

constexpr int kFilterScans = 33409;
constexpr int kSegmentScans = 33412;
constexpr int kEvaluateAlignment = 33417;
constexpr int kProcessMeshes = 33419;

// A flat mesh of columns x rows unit steps at height z, from (x0, y0).
CObjTriMesh* Square(float x0, float y0, int columns, int rows, float z, const char* name)
{
    CObjPtCloud cloud;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CQNLPt p;
            p.x = x0 + float(c), p.y = y0 + float(r), p.z = z, p.state = (r << 16) | c;
            cloud.AddPoint(p);
        }
    cloud.m_nScanId = (rows << 16) | columns;
    auto* mesh = new CObjTriMesh;
    CQNLMeshPoints meshing;
    meshing.m_bShowProgress = 0;
    meshing.MeshPixelArrayRegion(&cloud, mesh, 1, -1.0f, 0);
    mesh->SetName(name);
    return mesh;
}

class JawAlignEvaluation : public JawAlignFixture {};

} // namespace

TEST_F(JawAlignEvaluation, DistancesAlongTheViewReachTheUnionOfTheReferences)
{
    CObjTriMesh* measured = Square(0, 0, 10, 3, 0.0f, "measured");
    CObjTriMesh* left = Square(-0.5f, -1.0f, 4, 5, -0.1f, "left");
    CObjTriMesh* right = Square(4.5f, -1.0f, 3, 5, -0.25f, "right");
    Doc().AddObject(nullptr, measured, 0);
    Doc().AddObject(nullptr, left, 0);
    Doc().AddObject(nullptr, right, 0);
    const float up[3] = {0, 0, 1};
    std::vector<float> values;
    CQNLJawAlignFunc func;
    ASSERT_EQ(func.CalcDistances({measured}, {left, right}, 0.2f, up, values), 0);
    ASSERT_EQ(values.size(), 30u);
    // One value per vertex: 0.1 over the left mesh, 0.25 over the right one, 0 where the ray
    // finds neither.
    for (size_t i = 0; i < values.size(); ++i) {
        const float x = measured->m_Points[i].x;
        const float expected = x <= 2.0f ? 0.1f : (x >= 5.0f && x <= 6.0f ? 0.25f : 0.0f);
        EXPECT_NEAR(values[i], expected, 1e-5f) << x;
    }

    // The command shows them on the measured mesh and changes nothing.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Evaluate Alignment");
        d.UserClick(IDOK);
    });
    RunOn(kEvaluateAlignment, {measured});
    Choose("Select Lower Jaw Scans", {left, right});
    CDisplayConfValDlg* display = CDisplayConfValDlg::GetOpenDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetValues(), values);
    EXPECT_EQ(UndoText(), "Undo \tCtrl+Z") << "no undo step";
    display->DestroyWindow();
}

TEST_F(JawAlignEvaluation, SegmentScansAndProcessMeshesOnARenderedScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud* grid = AddGridScan("molars", UpperMolarView(Jaw(), kSpacing));
    AnswerOK(0);
    RunOn(kFilterScans, {grid});
    auto* scan = static_cast<CObjTriMesh*>(Doc().m_Objects.FindByName("molars"));
    ASSERT_NE(scan, nullptr);

    RunOn(kSegmentScans, {scan});
    const std::vector<CObjPtCloud*> first = CloudsIn("Part 0");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GE(first[0]->GetNumPoints(), 500) << "small parts are left out";
    EXPECT_EQ(first[0]->GetColorIndex(), 0);
    EXPECT_EQ(UndoText(), "Undo Segment Buccal View\tCtrl+Z");

    // The scan moved by hand; Process Meshes writes that motion into its file.
    float R[9], t[3];
    const float point[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    CQNLMathCore().RotationAboutAxis(point, axis, 0.3f, R, t);
    t[0] += 2.0f, t[2] -= 1.0f;
    CQNLMeshFunc().TransformMesh(scan, scan, R, t);
    RunOn(kProcessMeshes, {scan});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    float record[12];
    CObjPtCloud named;
    named.SetName("molars");
    ASSERT_EQ(CQNLJawAlignTools().ReadTransformFile(&named, record), 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(record[3 * c + r], R[3 * r + c], 1e-4f) << r << c;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(record[9 + k], t[k], 1e-3f) << k;
}
