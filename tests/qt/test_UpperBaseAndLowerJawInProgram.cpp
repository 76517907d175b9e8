// The upper base and the lower-jaw retention lattice in the real program on upper_gap_16k as
// "FixedModel", turned occlusal side up: the base border drawn around the palate with the curve
// definition, a skeleton hole and an enhancement line, OK and Undo; then "Retention Area (Lower
// Jaw)" over the edentulous gap: border, offset, the ridge line on the offset surface, a stop
// placed by the mouse, OK and Undo.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/commands/common/CCastOKBaseDlg.h"
#include "casting/commands/construction/CCastRetentionAreaLJDlg.h"
#include "casting/commands/construction/CCastRetentionOffsetDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/model/CQNLConstructionRecord.h"
#include "tests/casting/AreaFixtures.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

void ClickButton(const CQNLDialog& dlg, int id)
{
    auto* button = ControlOf<QPushButton>(dlg, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// The curve definition that has taken over: "Freehand", a click on every 8th point of the line
// (a closed line ends with the right button on its first point, an open one on its last), and
// "Accept".
void DrawLine(CQtViewPane* pane, CQNLView& view, const CObjPtCloud& line, int mode, bool closed)
{
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr) << "the curve definition took over";
    ASSERT_EQ(curve->m_nMode, mode);
    ClickButton(*curve, IDC_PL_FREEHAND);
    ASSERT_GT(line.GetNumPoints(), 8);
    std::vector<QPoint> clicks;
    for (size_t i = 0; i < line.m_Points.size(); i += 8)
        clicks.push_back(PixelOf(view, line.m_Points[i]));
    if (!closed)
        clicks.push_back(PixelOf(view, line.m_Points.back()));
    for (const QPoint& p : clicks)
        Click(pane, p, Qt::LeftButton);
    Click(pane, closed ? clicks.front() : clicks.back(), Qt::RightButton);
    ASSERT_NE(curve->m_pLine, nullptr);
    ASSERT_GT(curve->m_pLine->GetNumPoints(), 10) << "the line lies on the surface";
    ClickButton(*curve, IDOK);
}

CObjTriMesh* Named(CQNLDoc& doc, const char* name, const char* group)
{
    return dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByNameAndGroup(name, group));
}

} // namespace

TEST(UpperBaseAndLowerJawInProgram, BaseOnThePalateAndLatticeOverTheGap)
{
    const std::string file = SharedDataPath("dental/upper_gap_16k.ply");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = UseFreshSettingsWithOrders("qt-upperbase-lowerjaw");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenFixedModel(run, file, "upper_gap_16k");
    ASSERT_NE(model, nullptr);
    // Occlusal side and palate towards +z, looked at from above.
    PutIntoOcclusion(*model, nullptr, 0.0f);
    for (CQNLPt& p : model->m_Points) {
        p.y = -p.y, p.z = -p.z;
        p.ny = -p.ny, p.nz = -p.nz;
    }
    model->DropDerivedData();
    model->CalcNormals();
    model->CalcBoundingBox();
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = ShowLeftView(run, EViewSide::kAbove);
    ASSERT_NE(view, nullptr);

    // ---- Upper base: border, skeleton hole, enhancement line, OK --------------------------------
    const float px = -12.0f, py = -1.0f;
    ASSERT_TRUE(run.Choose("Upper Base", "&Construction"));
    DrawLine(pane, *view, LaidOn(*model, CirclePath(px, py, 6.0f), false), 4, true);
    auto* base = dynamic_cast<CCastOKBaseDlg*>(QnlActiveElement());
    ASSERT_NE(base, nullptr) << "the upper base dialog opened on the border";
    ClickButton(*base, IDC_OKBASE_SKELETONIZE);
    DrawLine(pane, *view, LaidOn(base->m_Patch, CirclePath(px, py, 2.0f), false), 5, true);
    ASSERT_EQ(QnlActiveElement(), base);
    EXPECT_FALSE(ControlOf<QPushButton>(*base, IDC_OKBASE_SKELETONIZE)->isEnabled()) << "the hole was cut";
    ClickButton(*base, IDC_OKBASE_START_ENHANCEMENT);
    DrawLine(pane, *view, LaidOn(base->m_Patch, SegmentPath(px - 4, py - 3, px - 4, py + 3), false), 6, false);
    ASSERT_EQ(QnlActiveElement(), base);
    EXPECT_GT(*std::max_element(base->m_ExtraThickness.begin(), base->m_ExtraThickness.end()), 0.1f);
    ClickButton(*base, IDOK);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    CObjTriMesh* plate = Named(doc, "Upper Base", "CastConst");
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(CheckCastingMesh(plate).Passes());
    EXPECT_EQ(plate->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kUpperBase);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(Named(doc, "Upper Base", "CastConst"), nullptr) << "Undo removed the base";

    // ---- Lower-jaw lattice over the gap: border, offset, ridge line, a stop, OK ----------------
    ASSERT_TRUE(run.Choose("Retention Area (Lower Jaw)", "&Construction"));
    DrawLine(pane, *view, LaidOn(*model, RectanglePath(-15.0f, 19.0f, -7.0f, 31.0f), false), 9, true);
    auto* offset = dynamic_cast<CCastRetentionOffsetDlg*>(QnlActiveElement());
    ASSERT_NE(offset, nullptr) << "the retention offset dialog opened on the border";
    ClickButton(*offset, IDOK);
    auto* lattice = dynamic_cast<CCastRetentionAreaLJDlg*>(QnlActiveElement());
    ASSERT_NE(lattice, nullptr);
    ASSERT_NE(doc.m_Objects.FindByName("RetentionOffsetIP", 0), nullptr);
    EXPECT_EQ(doc.m_Objects.FindByName("RetentionBorder", 0), nullptr);
    ClickButton(*lattice, IDC_RETLJ_DEFINE);
    DrawLine(pane, *view, LaidOn(lattice->m_OffsetSurface, SegmentPath(-11.0f, 20.0f, -11.0f, 30.0f), false), 7,
             false);
    ASSERT_EQ(QnlActiveElement(), lattice);
    ASSERT_FALSE(lattice->m_Lattice.m_Rings.empty()) << "rings along the ridge";
    // A stop on the first ring's tube.
    ClickButton(*lattice, IDC_RETLJ_ADD_STOPS);
    float b[6];
    lattice->m_Lattice.m_Rings[0].GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const CObjPtCloud site = LaidOn(lattice->m_OffsetSurface, {{0.5f * (b[0] + b[1]) - 2.0f, 0.5f * (b[2] + b[3])}}, false);
    ASSERT_EQ(site.GetNumPoints(), 1);
    const QPoint at = PixelOf(*view, site.m_Points[0]);
    SendMouse(pane, QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    Click(pane, at, Qt::LeftButton);
    ASSERT_EQ(lattice->m_Stops.size(), 1u);
    ClickButton(*lattice, IDC_RETLJ_FINISH);
    ClickButton(*lattice, IDOK);
    EXPECT_EQ(QnlActiveElement(), nullptr);
    CObjTriMesh* area = Named(doc, "RetentionArea", "CastConst");
    CObjTriMesh* spacer = Named(doc, "RetentionOffset", "Calculated");
    ASSERT_NE(area, nullptr);
    ASSERT_NE(spacer, nullptr);
    EXPECT_TRUE(CheckCastingMesh(area).Passes());
    EXPECT_EQ(area->GetLinkTag(), spacer->GetLinkTag());
    EXPECT_EQ(area->m_ConstructionRecord.m_nElementType, CQNLConstructionRecord::kLowerJawRetentionArea);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    QApplication::processEvents();
    EXPECT_EQ(Named(doc, "RetentionArea", "CastConst"), nullptr) << "Undo removed the lattice";
    EXPECT_EQ(doc.m_Objects.FindByName("RetentionOffset", 0), nullptr) << "and its offset body";
}
