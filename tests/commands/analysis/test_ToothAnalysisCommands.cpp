// "Axis" (33218) and "Equator" (33219, and 33224 with the debug viewer) through the dispatcher:
// the objects they add, the message for an object without a result while the next object is
// still processed, one undo step, and a run where every object fails leaves the previous undo
// step as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjLine.h"
#include "tests/analysis/tooth/StumpFixtures.h"
#include "tests/commands/analysis/ToothCommandFixture.h"

namespace {

// Builds point clouds with a known outcome, runs the axis and equator commands on them and checks
// messages, added objects and undo state. A stump from AddStump gives a result, while the single
// point from AddFlat makes a command fail. Tests that mix both select the flat cloud first, so a
// result for the stump shows that the run went on after the failure. ExpectAxisLine holds the
// checks that the axis and equator tests share.
class ToothAnalysisCommands : public ToothCommandFixture {
protected:
    CObjPtCloud* AddStump(const char* name, bool bulge)
    {
        auto* cloud = new CObjPtCloud;
        // The radius function is passed as a pointer: BulgeRadius gives the stump used for the
        // equator, CylinderRadius the one used for the axis alone.
        stump_fixtures::MakeStumpCloud(*cloud, bulge ? &stump_fixtures::BulgeRadius : &stump_fixtures::CylinderRadius);
        return Add(cloud, name);
    }
    // A single point: no point distance, so no section.
    CObjPtCloud* AddFlat(const char* name)
    {
        auto* cloud = new CObjPtCloud;
        cloud->AddPoint(CQNLPt{});
        cloud->CalcBoundingBox();
        return Add(cloud, name);
    }
    static void ExpectAxisLine(CQNLObject* object)
    {
        auto* line = dynamic_cast<CObjLine*>(object);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next line.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetColor(), 0x80FF80);
        EXPECT_EQ(line->GetPointSize(), 2.0f);
        float sx, sy, sz, ex, ey, ez;
        line->GetStartPoint(sx, sy, sz);
        line->GetEndPoint(ex, ey, ez);
        // The length is taken in space, so a tilted axis passes too, as long as it measures 30 and
        // its end lies higher than its start.
        EXPECT_NEAR(std::sqrt((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy) + (ez - sz) * (ez - sz)), 30.0f, 1e-3f);
        EXPECT_GT(ez, sz) << "from below to above the stump";
    }
};

} // namespace

TEST_F(ToothAnalysisCommands, AxisAddsOneLinePerStumpAndNamesTheObjectWithout)
{
    CObjPtCloud* flat = AddFlat("Flat");
    CObjPtCloud* stump = AddStump("Stump 16", false);
    const int before = Doc().m_Objects.GetCount();
    RunOn(33218, {flat, stump});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find axis in object Flat"});
    const std::vector<CQNLObject*> axes = InGroup("Axis");
    ASSERT_EQ(axes.size(), 1u);
    ExpectAxisLine(axes[0]);
    EXPECT_EQ(axes[0]->GetName(), "Stump 16");
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}

TEST_F(ToothAnalysisCommands, EquatorAddsTheAxisAndTheClosedEquatorInOneUndoStep)
{
    CObjPtCloud* flat = AddFlat("Flat");
    CObjPtCloud* stump = AddStump("Stump 26", true);
    const int before = Doc().m_Objects.GetCount();
    RunOn(33219, {flat, stump});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find equator in object Flat"});
    const std::vector<CQNLObject*> axes = InGroup("Axis");
    const std::vector<CQNLObject*> equators = InGroup("Equator");
    ASSERT_EQ(axes.size(), 1u);
    ASSERT_EQ(equators.size(), 1u);
    ExpectAxisLine(axes[0]);
    auto* equator = dynamic_cast<CObjPtCloud*>(equators[0]);
    ASSERT_NE(equator, nullptr);
    EXPECT_EQ(equator->GetName(), "Stump 26");
    EXPECT_EQ(equator->GetNumPoints(), 200);
    EXPECT_EQ(equator->GetColor(), 0x0000FF);
    EXPECT_EQ(equator->GetDisplayMode(), CQNLObject::kPolyline);
    // Comparing with 6 asks for both bits; a plain truth test of the masked value would pass with
    // one of them.
    EXPECT_EQ(equator->m_DisplayFlags & 6, 6) << "closed, 3-D";
    for (const CQNLPt& p : equator->m_Points)
        EXPECT_NEAR(p.z, stump_fixtures::kEquatorHeight, 0.35f);
    EXPECT_EQ(stump->GetNumPoints() > 0, true);
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}

TEST_F(ToothAnalysisCommands, ARunWhereEveryObjectFailsLeavesTheUndoStepAndTheDebugFormAddsNothing)
{
    CObjPtCloud* flat = AddFlat("Flat");
    CObjPtCloud* stump = AddStump("Stump 36", true);
    // Serial and count are taken after the inputs are added, so a difference can come only from
    // the commands.
    const unsigned serial = Doc().GetUndoStep().GetStepSerial();
    const int before = Doc().m_Objects.GetCount();
    RunOn(33219, {flat});
    RunOn(33218, {flat});
    EXPECT_EQ(Doc().GetUndoStep().GetStepSerial(), serial);
    // The two failed runs have left their messages, which would spoil the check after the next
    // run.
    HeadlessUI().m_Messages.clear();
    RunOn(33224, {stump});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Doc().m_Objects.GetCount(), before) << "the viewer shows the slices; nothing is added";
}
