// The partly reduced copings, front and molar, on the shape of a real tooth (the lower scan's
// prepared stump) and its offset coping: the reduced coping is open only at the margin, does
// not cross itself, is reduced by the distance asked and stays outside the offset coping; a
// front run cancelled at the reduction distance leaves its empty "Find Area Front" step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/casting/RealToothCrown.h"
#include "tests/commands/coping/CopingCommandFixture.h"
#include "tests/coping/RealToothShape.h"
#include "tools/coping/CVorlo_FindRedAreaDlg.h"
#include "tools/coping/CVorlo_PartlyRedCopingDlg.h"

namespace {

struct ChainCase {
    const char* name;
    int command;
    float vertical; // the preset vertical threshold of dialog 420
};

class ReducedCopingRealTooth : public CopingCommands, public ::testing::WithParamInterface<ChainCase> {
protected:
    void SetUp() override
    {
        CopingCommands::SetUp();
        if (!LoadRealToothShape(m_Shape, m_Offset, &m_MarginZ))
            GTEST_SKIP() << "the shared scan lower_full_16k.ply is not available";
        m_Shape.BuildMeshGrid(m_Shape.GetAverageEdgeLength());
        m_Offset.BuildMeshGrid(m_Offset.GetAverageEdgeLength());
        m_Coping = Add(new CObjTriMesh(m_Shape), "Tooth");
        m_OffsetInDoc = Add(new CObjTriMesh(m_Offset), "Offset");
    }
    // Dialog 420 with its presets checked and the wall angle raised to 45 degrees (the walls of
    // this tooth lean up to about 60 degrees from its axis: at the preset 30 some meridians
    // have no wall and the search fails), then dialog 419 with the distance (Cancel when
    // negative).
    void AnswerAnglesAndDistance(float vertical, float distance)
    {
        Answer(
            [vertical](CQNLDialog& d) {
                EXPECT_EQ(d.GetTemplateId(), CVorlo_FindRedAreaDlg::IDD);
                float value = 0;
                d.GetDlgItemFloat(CVorlo_FindRedAreaDlg::IDC_VERTICAL, value);
                EXPECT_FLOAT_EQ(value, vertical);
            },
            [](CQNLDialog& d) { d.SetDlgItemFloat(CVorlo_FindRedAreaDlg::IDC_HORIZONTAL, 45.0); });
        if (distance < 0) {
            Cancel();
            return;
        }
        Answer([](CQNLDialog& d) { EXPECT_EQ(d.GetTemplateId(), CVorlo_PartlyRedCopingDlg::IDD); },
               [distance](CQNLDialog& d) { d.SetDlgItemFloat(CVorlo_PartlyRedCopingDlg::IDC_DISTANCE, distance); });
    }
    CObjTriMesh* Reduced()
    {
        const std::vector<CQNLObject*> found = Group("Reduced Coping");
        return found.size() == 1 ? dynamic_cast<CObjTriMesh*>(found[0]) : nullptr;
    }

    CObjTriMesh m_Shape, m_Offset;
    CObjTriMesh* m_Coping = nullptr;
    CObjTriMesh* m_OffsetInDoc = nullptr;
    float m_MarginZ = 0;
};

} // namespace

TEST_P(ReducedCopingRealTooth, ReducedCopingIsOpenOnlyAtTheMarginAndDoesNotCrossItself)
{
    const ChainCase& c = GetParam();
    AnswerAnglesAndDistance(c.vertical, 0.3f);
    Run(c.command, {m_Coping}); // the only other mesh is the offset coping, taken without asking
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
    CObjTriMesh* reduced = Reduced();
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->GetName(), "Tooth");

    // One open border, the margin: every border point at the margin's level (within the
    // offset's resolution of 0.12 mm, where the area reaches the margin).
    CQNLMeshFunc func;
    std::vector<CObjPtCloud*> borders;
    func.GetBorders(reduced, borders);
    std::vector<std::unique_ptr<CObjPtCloud>> owned(borders.begin(), borders.end());
    ASSERT_EQ(borders.size(), 1u);
    for (const CQNLPt& p : borders[0]->m_Points)
        ASSERT_NEAR(p.z, m_MarginZ, 0.12f) << p.x << " " << p.y;

    CObjPtCloud crossings;
    EXPECT_EQ(func.FindSelfIntersections(reduced, &crossings), 0);

    // Reduced by up to the distance inside the area, never into the offset coping.
    float deepest = 0;
    int reducedPoints = 0;
    for (const CQNLPt& p : reduced->m_Points) {
        const float depth = -SignedSide(m_Shape, p);
        deepest = std::max(deepest, depth);
        reducedPoints += depth > 0.15f;
        ASSERT_GT(SignedSide(m_Offset, p), -0.05f) << "inside the offset coping at " << p.x << " " << p.y << " " << p.z;
        ASSERT_LT(SignedSide(m_Shape, p), 0.1f) << "the reduced coping bulges out of the coping";
    }
    EXPECT_NEAR(deepest, 0.3f, 0.1f);
    EXPECT_GT(reducedPoints, reduced->GetNumPoints() / 20);
    EXPECT_LT(reducedPoints, reduced->GetNumPoints()) << "only the area is reduced";
}

// ESC at the first progress step and at a later one of the partly reduced and the fully
// reduced coping (dialog 418 with its presets): the document as it was, nothing said. The
// front search keeps the (empty) undo step it opens before its offset.
TEST_P(ReducedCopingRealTooth, StoppedWithEscLeavesTheDocumentAsItWas)
{
    const ChainCase& c = GetParam();
    for (int step : {1, 4}) {
        ExpectStoppedByEsc(
            step,
            [&] {
                AnswerAnglesAndDistance(c.vertical, 0.3f);
                Run(c.command, {m_Coping});
            },
            c.command != 33387);
        ExpectStoppedByEsc(step, [&] {
            Answer(nullptr, nullptr);
            Run(33363, {m_Coping});
        });
    }
}

// The front search opens its undo step before the distance is asked: cancelled there, the
// step stays and is empty, so Undo no longer names the reduced coping made before from
// another copy of the shape. The molar search opens none.
TEST_P(ReducedCopingRealTooth, DistanceCancelledAfterAReductionLeavesTheCoping)
{
    const ChainCase& c = GetParam();
    AnswerAnglesAndDistance(c.vertical, 0.3f);
    Run(c.command, {m_Coping});
    CObjTriMesh* first = Reduced();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(UndoText(), "Undo Reduced Coping\tCtrl+Z");

    CObjTriMesh* second = Add(new CObjTriMesh(m_Shape), "Tooth 2");
    AnswerAnglesAndDistance(c.vertical, -1.0f);
    Run(c.command, {second});
    Choose("Select Offset Coping", {m_OffsetInDoc});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_Messages[0], "Offsetting failed");
    EXPECT_EQ(Reduced(), first) << "no second reduced coping";
    const std::vector<CQNLObject*> inputs = Group("Input");
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), second), 1) << "the second copy stays";
    const bool front = c.command == 33387;
    std::string text;
    EXPECT_EQ(Doc().OnUpdateUndo(text), !front);
    EXPECT_EQ(text, front ? "Undo \tCtrl+Z" : "Undo Reduced Coping\tCtrl+Z");
    Doc().OnUndo();
    EXPECT_EQ(Reduced() == nullptr, !front) << "Undo takes the first reduction back only when no step came between";
}

INSTANTIATE_TEST_SUITE_P(Chains, ReducedCopingRealTooth,
                         ::testing::Values(ChainCase{"Front", 33387, 110.0f}, ChainCase{"Molar", 33388, 70.0f}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });
