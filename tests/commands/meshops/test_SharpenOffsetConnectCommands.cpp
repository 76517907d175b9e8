// "Sharpen Mesh" (33454), "Filter Mesh" (33455), "Offset Polyline" (33448) and "Connect
// Polyline" (33536) through the document's selection road on real scans: the dialogs with their
// start values by control id, the results in their groups, keep-old-data, Undo, Cancel and the
// failure of a mesh without triangles.
#include "tests/commands/geometry/MeshCommandFixture.h"

#include <cmath>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/fillhole/CQNLConnectPolylines.h"
#include "meshops/offset/CQNLOffsetPolyline.h"
#include "meshops/sharpening/CQNLMeshSharpening.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/filters/CFilterMeshDlg.h"
#include "tools/parameters/CKODDlg.h"
#include "tools/filters/CSharpenMeshDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

using SharpenOffsetConnectCommands = MeshCommandFixture;

std::string Text(CQNLDialog& d, int id)
{
    return d.GetDlgItemText(id);
}

TEST_F(SharpenOffsetConnectCommands, SharpenAndFilterAScanWithTheirDialogs)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    // Both halves of the test compute their expected mesh from this copy, so it must be taken
    // before the first command and stay unchanged.
    const CObjTriMesh source(*scan);

    // Sharpen: the presets, keep old data ticked.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Sharpen mesh");
        EXPECT_EQ(Text(d, CSharpenMeshDlg::IDC_SEARCH_RADIUS), "1.500");
        EXPECT_EQ(Text(d, CSharpenMeshDlg::IDC_MIN_ANGLE), "30.000");
        EXPECT_EQ(Text(d, CSharpenMeshDlg::IDC_MIN_SIZE), "100");
        EXPECT_EQ(Text(d, CSharpenMeshDlg::IDC_ITERATIONS), "50");
        EXPECT_EQ(d.IsDlgButtonChecked(CSharpenMeshDlg::IDC_KEEP_OLD_DATA), 0);
        d.UserClick(CSharpenMeshDlg::IDC_KEEP_OLD_DATA);
        d.UserClick(IDOK);
    });
    Run(33454);
    ASSERT_EQ(InGroup("Sharpened").size(), 1u);
    EXPECT_EQ(InGroup("Scan").size(), 1u) << "kept";
    EXPECT_EQ(UndoText(), "Undo Sharpen Mesh\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    // SharpenMesh works in place, so it gets a copy of the source; FilterMesh further down writes
    // to a separate result instead.
    CObjTriMesh expected;
    expected = source;
    // The dialog was confirmed with its start values while the direct call uses default
    // parameters. The comparison therefore also ties the two together: changing a default on one
    // side only can make it fail.
    ASSERT_EQ(CQNLMeshSharpening().SharpenMesh(&expected, CQNLMeshSharpening::SharpenParameters{}), 0);
    EXPECT_TRUE(SameMesh(*InGroup("Sharpened")[0], expected));
    EXPECT_EQ(InGroup("Sharpened")[0]->GetName(), "Lower");
    // The scan was kept, so undo only has to take the result away, and the filter half starts with
    // the one scan again.
    Doc().OnUndo();
    EXPECT_TRUE(InGroup("Sharpened").empty());

    // Filter: typed values, the scan replaced; Undo brings it back.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Filter Meshes");
        EXPECT_EQ(Text(d, CFilterMeshDlg::IDC_MIN_ANGLE), "50.000");
        d.UserSetText(CFilterMeshDlg::IDC_ITERATIONS_NRV, "4");
        d.UserSetText(CFilterMeshDlg::IDC_ITERATIONS_VERTEX, "2");
        d.UserClick(IDOK);
    });
    Run(33455);
    ASSERT_EQ(InGroup("Filtered").size(), 1u);
    EXPECT_TRUE(InGroup("Scan").empty());
    CObjTriMesh filtered;
    // The minimum angle was left at its start value of 50 degrees and the direct call takes
    // radians: 50 * 0.017453292 is about 0.873. The 4 and 2 are the counts typed above, in the
    // same order.
    ASSERT_EQ(CQNLMeshSharpening().FilterMesh(const_cast<CObjTriMesh*>(&source), 50.0f * 0.017453292f, 4, 2, &filtered), 0);
    EXPECT_TRUE(SameMesh(*InGroup("Filtered")[0], filtered));
    EXPECT_EQ(UndoText(), "Undo Filter Mesh\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(InGroup("Scan").size(), 1u);
    EXPECT_TRUE(InGroup("Filtered").empty());
}

TEST_F(SharpenOffsetConnectCommands, CancelChangesNothingAndAMeshWithoutTrianglesFails)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh* scan = AddScan("lower_full_16k.stl", "Lower");
    for (int command : {33454, 33455}) {
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
        RunOn(command, {scan});
    }
    // Checked once after both cancelled commands: neither may add a result or remove the scan.
    EXPECT_EQ(Objects().size(), 1u);
    auto* empty = new CObjTriMesh;
    empty->SetName("Empty");
    Doc().AddObject(nullptr, empty, 0);
    AnswerOK(1);
    RunOn(33455, {scan, empty});
    // The failure of the empty mesh must not cost the scan its result, although both were in one
    // run.
    EXPECT_EQ(InGroup("Filtered").size(), 1u);
    AnswerOK(1);
    RunOn(33454, {empty});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 2u);
    // The number is the zero-based place in the selection: the empty mesh came second in the first
    // run (1) and stood alone in the next (0).
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error filtering mesh 1");
    EXPECT_EQ(HeadlessUI().m_Messages[1], "Error sharpening mesh 0");
}

TEST_F(SharpenOffsetConnectCommands, OffsetPolylineGivesColouredClosedContours)
{
    auto* square = new CObjPtCloud;
    // Walks a 10 by 10 square in steps of 1, ten points to a side. For i = 13, side is 1 and step
    // is 3, which gives (10, 3). The last point is (0, 1), so the start is not repeated. The fifth
    // corner repeats the first so that side + 1 stays in range on the last side.
    for (int i = 0; i < 40; ++i) {
        const int side = i / 10, step = i % 10;
        const float corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        CQNLPt p;
        p.x = corners[side][0] + (corners[side + 1][0] - corners[side][0]) * step / 10.0f;
        p.y = corners[side][1] + (corners[side + 1][1] - corners[side][1]) * step / 10.0f;
        p.z = 2.0f;
        square->AddPoint(p);
    }
    // The loop above runs counter-clockwise; reversing it lets the test show that the contour
    // keeps the direction of its source instead of a fixed one.
    square->ReverseOrder();
    square->SetName("Margin");
    square->SetDisplayMode(CQNLObject::kPolyline);
    square->CalcBoundingBox();
    Doc().AddObject(nullptr, square, 0);
    square->SetColorIndex(4);
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Offset Polyline");
        EXPECT_EQ(Text(d, CSingleParamInputDlg::IDC_LABEL), "Offset:       ");
        EXPECT_EQ(Text(d, CSingleParamInputDlg::IDC_UNIT), "mm            ");
        EXPECT_EQ(Text(d, CSingleParamInputDlg::IDC_VALUE), "0.500");
        // Keep old data starts ticked here, unlike in the sharpen dialog. The second run below
        // relies on it, as it selects the same square again.
        EXPECT_EQ(d.IsDlgButtonChecked(CSingleParamInputDlg::IDC_KEEP_OLD_DATA), 1);
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "1");
        d.UserClick(IDOK);
    });
    RunOn(33448, {square});
    std::vector<CObjPtCloud*> results;
    for (CQNLObject* o : Objects())
        if (o->GetGroupName() == "Offset 0")
            results.push_back(dynamic_cast<CObjPtCloud*>(o));
    ASSERT_EQ(results.size(), 1u);
    CObjPtCloud* contour = results[0];
    EXPECT_EQ(contour->GetName(), "Margin");
    // One more than the index 4 given to the source.
    EXPECT_EQ(contour->GetColorIndex(), 5);
    EXPECT_EQ(contour->GetDisplayMode(), CQNLObject::kPolyline);
    EXPECT_TRUE(contour->m_DisplayFlags & CObjPtCloud::kFlagLineClosed);
    EXPECT_FALSE(CQNLPtCloudFunc().IsCounterClockwiseXY(contour)) << "clockwise like the margin";
    for (const CQNLPt& p : contour->m_Points)
        EXPECT_FLOAT_EQ(p.z, 2.0f);
    EXPECT_EQ(UndoText(), "Undo Offset Polyline\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");

    // Inwards beyond half the width: the message, nothing added.
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        // The square is 10 wide, so its sides meet after moving 5 inwards; at 6 no contour is
        // left.
        d.UserSetText(CSingleParamInputDlg::IDC_VALUE, "-6");
        d.UserClick(IDOK);
    });
    // Taken after the first offset, so it already includes that contour.
    const size_t count = Objects().size();
    RunOn(33448, {square});
    EXPECT_EQ(Objects().size(), count);
    // Exactly one message also shows that the successful first run gave none.
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Error offsetting polyline");
}

TEST_F(SharpenOffsetConnectCommands, ConnectPolylineJoinsACapToACircleInTwoStages)
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 3.0f);
    auto* cap = new CObjTriMesh(sphere);
    // Cuts the sphere down to a cap: a triangle stays only if all three corners lie above z = 0.8.
    // Corners at 1.2, 0.9 and 0.7 mark it with -1 for the deletion below. The flag is written for
    // kept triangles too, so no earlier value can decide.
    for (CQNLMeshTri& t : cap->m_Triangles) {
        bool above = true;
        for (int k = 0; k < 3; ++k)
            above = above && cap->m_Points[t.v[k]].z > 0.8f;
        t.flag = above ? 0 : -1;
    }
    cap->DeleteMarkedTriangles();
    cap->CalcNormals();
    cap->SetName("Crown");
    Doc().AddObject(nullptr, cap, 0);
    auto* circle = new CObjPtCloud;
    // 48 points, 7.5 degrees apart; i = 12 lands at about (0, 3.1). The first point is not
    // repeated at the end.
    for (int i = 0; i < 48; ++i) {
        CQNLPt p;
        p.x = 3.1f * std::cos(2.0f * 3.14159265f * i / 48);
        p.y = 3.1f * std::sin(2.0f * 3.14159265f * i / 48);
        circle->AddPoint(p);
    }
    circle->SetName("Margin");
    circle->CalcBoundingBox();
    Doc().AddObject(nullptr, circle, 0);
    // Copied before the command, which takes both objects out of the document; the direct call
    // below needs them as they were.
    const CObjTriMesh capCopy(*cap);
    const CObjPtCloud circleCopy(*circle);

    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Glue Crown");
        EXPECT_EQ(d.IsDlgButtonChecked(CKODDlg::IDC_KEEP_OLD_DATA), 0);
        d.UserClick(IDOK);
    });
    RunOn(33536, {cap});
    // The second stage: RunOn returns after the first dialog with the choice of the polyline still
    // open, and the result is due only once the circle has been chosen.
    if (CObjectSelectionDlg::GetOpenDialog())
        Choose("Select Polyline", {circle});
    ASSERT_EQ(InGroup("Connected").size(), 1u);
    EXPECT_EQ(Objects().size(), 1u) << "the cap and the polyline went into the undo step";
    CObjTriMesh expected;
    // ConnectPolyline takes pointers to non-const objects, hence the casts on the copies; its
    // result goes to a separate mesh.
    ASSERT_EQ(CQNLConnectPolylines().ConnectPolyline(const_cast<CObjTriMesh*>(&capCopy),
                                                     const_cast<CObjPtCloud*>(&circleCopy), &expected), 0);
    EXPECT_TRUE(SameMesh(*InGroup("Connected")[0], expected));
    EXPECT_EQ(UndoText(), "Undo Connect Polyline\tCtrl+Z");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    // One undo step must bring back both the cap and the circle.
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_TRUE(InGroup("Connected").empty());
}

} // namespace
