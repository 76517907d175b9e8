// The editing commands run through the dispatcher on a document with a view: Delete with the
// companions of construction elements, Reverse Direction, Align View, Rotate and New->Old Cloud.
#include "tests/tools/EditCommandSession.h"

#include <cmath>

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjLine.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/support/LogCapture.h"
#include "tools/editing/CEditRotateUzrDlg.h"

namespace {

// Adds nothing to the session; it only gives these tests their own suite name.
class EditCommands : public EditCommandSession {};

TEST_F(EditCommands, DeleteTakesCompanionsOnceAndUndoBringsThemBackWithTheirIds)
{
    // The third argument is what ties companions together: area and offset carry the same tag, and
    // so do crown, wall and gap below.
    CQNLObject* area = Add(new CTestObject, "RetentionArea", "100_tag");
    CQNLObject* offset = Add(new CTestObject, "RetentionOffset", "100_tag");
    Add(new CTestObject, "RetentionOffset", "200_tag"); // another element's companion
    CQNLObject* crown = Add(new CTestObject, "Telescopic Crown", "300_tag");
    CQNLObject* wall = Add(new CTestObject, "MinWallThicknessDone", "300_tag");
    CQNLObject* gap = Add(new CTestObject, "GapNoGo", "300_tag");
    CQNLObject* model = Add(new CTestObject, "FixedModel");
    // Read before the command runs, so the later checks can look the objects up by id without
    // touching the pointers of deleted ones.
    const int ids[5] = {area->GetId(), offset->GetId(), crown->GetId(), wall->GetId(), gap->GetId()};
    // Cleared after the setup, so that a true value below can come only from the Delete command.
    Doc().m_bOrderModified = false;

    // The area chosen twice and its offset chosen too: each leaves once.
    Run(32827, {area, offset, area, crown});
    // Five of seven leave: area, offset and crown were chosen, wall and gap follow the crown. The
    // offset tagged 200 and the model stay.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
    EXPECT_NE(Doc().m_Objects.FindById(model->GetId()), nullptr);
    EXPECT_TRUE(Doc().m_bOrderModified);
    std::string undoText;
    EXPECT_TRUE(Doc().OnUpdateUndo(undoText));
    EXPECT_EQ(undoText, "Undo Delete Objects\tCtrl+Z");

    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), 7);
    for (int id : ids)
        EXPECT_NE(Doc().m_Objects.FindById(id), nullptr) << id;
    // Undo works as a toggle here: the step just undone is the one the next call applies again.
    Doc().OnUndo(); // a second Undo removes them again
    EXPECT_EQ(Doc().m_Objects.GetCount(), 2);
}

TEST_F(EditCommands, DeleteCrownWithoutCompanionsRemovesOnlyTheCrown)
{
    // The gap has the name of a companion but a different tag, so the name alone must not be
    // enough to delete it.
    CQNLObject* crown = Add(new CTestObject, "Telescopic Crown", "1_tag");
    Add(new CTestObject, "GapNoGo", "2_tag");
    Run(32827, {crown});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_NE(Doc().m_Objects.FindByName("GapNoGo"), nullptr);
}

TEST_F(EditCommands, ReverseDirectionSwapsCylinderEndsAndLinePoints)
{
    const float base[3] = {1, 2, 3}, top[3] = {4, 5, 6};
    CObjCylinder* cylinder = AddCylinder(base, top, 2.5f);
    auto* line = Add(new CObjLine(0), "Axis");
    line->SetStartPoint(0, 0, 0);
    line->SetEndPoint(0, 0, 7);
    // A plane is in the selection to show that an unsupported kind is passed over without stopping
    // the others.
    CQNLObject* plane = Add(new CObjPlane(0), "Plane");

    // Cancel changes nothing.
    Answer([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    // The answer is installed before the command, because the dialog is shown and closed while the
    // command runs.
    Run(33612, {cylinder, line, plane});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3);

    Answer([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Reverse Direction");
        EXPECT_EQ(d.IsDlgButtonChecked(1015), 0);
        d.UserClick(IDOK);
    });
    Run(33612, {cylinder, line, plane});
    EXPECT_EQ(Doc().m_Objects.GetCount(), 3) << "the results replace their sources, the plane stays";
    // The result takes over the name of its source, so the lookup by name finds it, and the
    // pointer comparison proves that it is a new object.
    auto* reversed = dynamic_cast<CObjCylinder*>(Doc().m_Objects.FindByName("Cyl"));
    ASSERT_NE(reversed, nullptr);
    EXPECT_NE(reversed, cylinder);
    EXPECT_EQ(reversed->GetGroupName(), "Reversed");
    EXPECT_EQ(reversed->GetRadius(), 2.5f);
    float p[3];
    reversed->GetBaseCenter(p[0], p[1], p[2]);
    // The base now has the x of the old top, 4, and the top has the z of the old base, 3.
    EXPECT_EQ(p[0], 4.0f);
    reversed->GetTopCenter(p[0], p[1], p[2]);
    EXPECT_EQ(p[2], 3.0f);
    auto* reversedLine = dynamic_cast<CObjLine*>(Doc().m_Objects.FindByName("Axis"));
    ASSERT_NE(reversedLine, nullptr);
    reversedLine->GetStartPoint(p[0], p[1], p[2]);
    EXPECT_EQ(p[2], 7.0f);

    // Twice gives the first geometry back.
    Answer([](CQNLDialog& d) { d.UserClick(IDOK); });
    // Reverses the result of the first run, since the original cylinder is no longer in the
    // document.
    Run(33612, {reversed});
    auto* again = dynamic_cast<CObjCylinder*>(Doc().m_Objects.FindByName("Cyl"));
    again->GetBaseCenter(p[0], p[1], p[2]);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(again->GetRadius(), 2.5f);
}

TEST_F(EditCommands, AlignViewLooksAlongTheAxis)
{
    // The base lies above the top, so the axis from base to top points along -z; a view taken from
    // top to base would fail the sign check below.
    const float base[3] = {0, 0, 5}, top[3] = {0, 0, 2};
    CObjCylinder* cylinder = AddCylinder(base, top, 1.0f);
    Run(33114, {cylinder});
    // A reference to the view's own camera state, so the reads after the second command see any
    // change it made.
    const COpenGLFunc& gl = View().m_OpenGLFunc;
    float right[3], up[3], view[3];
    gl.GetRightAxis(right);
    gl.GetUpAxis(up);
    gl.GetViewDirection(view);
    EXPECT_FLOAT_EQ(view[2], -1.0f);
    // The view direction alone leaves the turn about it open, so the right and up axes are checked
    // too.
    EXPECT_FLOAT_EQ(right[1], 1.0f);
    EXPECT_FLOAT_EQ(up[0], 1.0f);

    // A cloud has no axis: the camera stays.
    CObjPtCloud* cloud = AddCloud("Cloud", {{0, 0, 0}, {1, 1, 1}});
    Run(33114, {cloud});
    float after[3];
    gl.GetViewDirection(after);
    // Compared exactly, since a camera that was not touched keeps the same bits.
    EXPECT_EQ(after[2], view[2]);
    EXPECT_EQ(after[0], view[0]);
}

TEST_F(EditCommands, RotateTurnsEachScanByItsIndexAboutTheVerticalAxis)
{
    std::vector<CQNLObject*> clouds;
    // The names run from ducks1-3d to ducks4-3d, and the number in the name decides the angle. The
    // same point in all four makes the index the only difference.
    for (int k = 1; k <= 4; ++k)
        clouds.push_back(AddCloud("ducks" + std::to_string(k) + "-3d", {{161, 5, 736}}));
    // Checks the presets before accepting them, because the expected positions below hold only for
    // 90 degrees about x = 160, z = 736.
    Answer([](CQNLDialog& d) {
        float delta = 0, x = 0, z = 0;
        EXPECT_TRUE(d.GetDlgItemFloat(CEditRotateUzrDlg::IDC_DELTA_ANGLE, delta));
        EXPECT_TRUE(d.GetDlgItemFloat(CEditRotateUzrDlg::IDC_X, x));
        EXPECT_TRUE(d.GetDlgItemFloat(CEditRotateUzrDlg::IDC_Z, z));
        EXPECT_EQ(delta, 90.0f);
        EXPECT_EQ(x, 160.0f);
        EXPECT_EQ(z, 736.0f);
        d.UserClick(IDOK);
    });
    Run(33089, clouds);
    // (161, 5, 736) turned about the line x = 160, z = 736 directed toward -y.
    const float expected[4][3] = {{161, 5, 736}, {160, 5, 737}, {159, 5, 736}, {160, 5, 735}};
    // The normal (0, 0, 1) turns with the point.
    const float normals[4][3] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
    // The angle is (k - 1) * 90 degrees, so the first scan keeps its place and the third lands on
    // the opposite side of the axis, at x = 159.
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "ducks" + std::to_string(k) + "-3d";
        SCOPED_TRACE(name);
        auto* rotated = dynamic_cast<CObjPtCloud*>(Doc().m_Objects.FindByName(name));
        ASSERT_NE(rotated, nullptr);
        EXPECT_NE(rotated, clouds[k - 1]);
        EXPECT_EQ(rotated->GetGroupName(), "Rotated");
        const CQNLPt& p = rotated->m_Points[0];
        // Near 736 neighbouring floats are about 0.00006 apart, so coordinates need a wider
        // tolerance than the unit normals.
        EXPECT_NEAR(p.x, expected[k - 1][0], 1e-3f);
        EXPECT_NEAR(p.y, expected[k - 1][1], 1e-3f);
        EXPECT_NEAR(p.z, expected[k - 1][2], 1e-3f);
        EXPECT_NEAR(p.nx, normals[k - 1][0], 1e-6f);
        EXPECT_NEAR(p.ny, normals[k - 1][1], 1e-6f);
        EXPECT_NEAR(p.nz, normals[k - 1][2], 1e-6f);
        EXPECT_TRUE(m_pLog->Has(name + ": Extracted index: " + std::to_string(k) + "\n"));
    }
    // The angle belongs to the fourth scan: 3 * 90 = 270.
    EXPECT_TRUE(m_pLog->Has("Dir: 0.000  1.000  0.000, angle: 270.000, fix: 160.000  0  736.000\n"));

    // A cloud without the index in its name is left as it is, even after an indexed one.
    CQNLObject* indexed = Doc().m_Objects.FindByName("ducks3-3d");
    CObjPtCloud* other = AddCloud("scan", {{161, 5, 736}});
    Answer([](CQNLDialog& d) { d.UserClick(IDOK); });
    // The indexed cloud goes first, so an index carried over from it would turn the second cloud
    // and be noticed.
    Run(33089, {indexed, other});
    // The same pointer must still be in the document, so the cloud was neither replaced nor
    // copied.
    EXPECT_EQ(Doc().m_Objects.FindByName("scan"), other);
    EXPECT_EQ(other->m_Points[0].x, 161.0f);
    EXPECT_TRUE(m_pLog->Has("scan: no scan index in the name, not rotated\n"));
}

TEST_F(EditCommands, NewToOldCloudKeepsTheLookAndCanBeUndone)
{
    CObjPtCloud* cloud = AddCloud("Scan", {{1, 2, 3}, {4, 5, 6}});
    // Group, colour, point size and display mode are set explicitly, so that a property the
    // conversion drops shows up as a difference.
    cloud->SetGroupName("Imported");
    cloud->SetColor(0x123456);
    cloud->SetPointSize(4.0f);
    cloud->SetDisplayMode(CQNLObject::kPolyline);
    const int id = cloud->GetId();
    Run(33109, {cloud});
    // The two cloud classes are distinct types, so the cast succeeds only if the object of this
    // name is now the converted one.
    auto* converted = dynamic_cast<CObjPointCloud*>(Doc().m_Objects.FindByName("Scan"));
    ASSERT_NE(converted, nullptr);
    // The converted cloud takes the place of its source instead of standing beside it.
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
    EXPECT_EQ(converted->GetGroupName(), "Imported");
    EXPECT_EQ(converted->GetColor(), 0x123456);
    EXPECT_EQ(converted->GetPointSize(), 4.0f);
    EXPECT_EQ(converted->GetDisplayMode(), CQNLObject::kPolyline);
    ASSERT_EQ(converted->GetNumPoints(), 2);
    EXPECT_EQ(converted->GetPoint(1)->z, 6.0f);
    // The conversion is one undo step that keeps the source.
    Doc().OnUndo();
    // Undo must bring back the very same object under its old id, not a cloud converted back from
    // the result.
    EXPECT_EQ(Doc().m_Objects.FindById(id), cloud);
    EXPECT_EQ(Doc().m_Objects.GetCount(), 1);
}

} // namespace
