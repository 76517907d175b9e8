// "Calc Fissures" (33226) and "Calc Fissure" (33220) through the dispatcher: the fissures of
// each object numbered from 1, the message for an object without fissures, and the axis, the
// equator and the merged fissure of a grooved stump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "tests/analysis/tooth/GrooveFixtures.h"
#include "tests/analysis/tooth/StumpFixtures.h"
#include "tests/commands/analysis/ToothCommandFixture.h"

namespace {

class FissureCommands : public ToothCommandFixture {
protected:
    static void ExpectFissureLook(CQNLObject* object)
    {
        EXPECT_EQ(object->GetColor(), 0xFF2020);
        EXPECT_EQ(object->GetPointSize(), 4.0f);
        EXPECT_TRUE(object->m_DisplayFlags & 4);
    }
};

} // namespace

TEST_F(FissureCommands, EachObjectsFissuresAreNumberedFromOne)
{
    auto* flat = new CObjTriMesh;
    groove_fixtures::MakeGrooveMesh(*flat);
    for (CQNLPt& p : flat->m_Points)
        p.z = 0.0f;
    flat->CalcNormals();
    Add(flat, "Flat");
    auto* first = new CObjTriMesh;
    groove_fixtures::MakeGrooveMesh(*first);
    auto* second = new CObjTriMesh;
    groove_fixtures::MakeGrooveMesh(*second, 0.05f, 2.0f);
    Add(first, "Tooth 36");
    Add(second, "Tooth 46");
    const int before = Doc().m_Objects.GetCount();
    RunOn(33226, {flat, first, second});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find fissures in object Flat"});
    const std::vector<CQNLObject*> ones = InGroup("Fissure 1");
    ASSERT_EQ(ones.size(), 2u);
    EXPECT_TRUE(InGroup("Fissure 2").empty());
    EXPECT_EQ(ones[0]->GetName(), "Tooth 36");
    EXPECT_EQ(ones[1]->GetName(), "Tooth 46");
    for (CQNLObject* f : ones)
        ExpectFissureLook(f);
    EXPECT_EQ(Doc().m_Objects.GetCount(), before + 2);
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}

TEST_F(FissureCommands, AGroovedStumpGetsItsAxisEquatorAndOneFissureAboveTheEquator)
{
    auto* stump = new CObjPtCloud;
    stump_fixtures::MakeStumpCloud(*stump, &stump_fixtures::BulgeRadius, {}, 0.05f, 0.0, 2.0 * stump_fixtures::kPi,
                                   &groove_fixtures::GrooveHeight);
    Add(stump, "Stump 16");
    auto* flat = new CObjPtCloud;
    flat->AddPoint(CQNLPt{});
    flat->CalcBoundingBox();
    Add(flat, "Flat");
    const int before = Doc().m_Objects.GetCount();
    RunOn(33220, {flat, stump});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Could not find fissure in object Flat"});
    ASSERT_EQ(InGroup("Axis").size(), 1u);
    const std::vector<CQNLObject*> equators = InGroup("Equator");
    const std::vector<CQNLObject*> fissures = InGroup("Fissure");
    ASSERT_EQ(equators.size(), 1u);
    ASSERT_EQ(fissures.size(), 1u);
    EXPECT_EQ(equators[0]->GetColor(), 255);
    EXPECT_EQ(equators[0]->m_DisplayFlags & 6, 6);
    ExpectFissureLook(fissures[0]);
    auto* fissure = dynamic_cast<CObjPtCloud*>(fissures[0]);
    ASSERT_NE(fissure, nullptr);
    // The groove's floor is in it (the sampled rim of the top may add a little of its own);
    // nothing of it lies below the equator.
    int onFloor = 0;
    for (const CQNLPt& p : fissure->m_Points) {
        EXPECT_GT(p.z, stump_fixtures::kEquatorHeight);
        onFloor += std::fabs(p.y) < 0.1f && std::fabs(p.z - (stump_fixtures::kHeight - groove_fixtures::kDepth)) < 0.1f;
    }
    EXPECT_GE(onFloor, 10);
    EXPECT_EQ(Doc().m_Objects.GetCount(), before + 3);
}
