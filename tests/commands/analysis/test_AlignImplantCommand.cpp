// "Align Implant" (33540) through the dispatcher: the implant moved into the reference frame as
// "Aligned" (its connection centre at (0, 0.001, 0), its axis +y), and "Error aligning
// implant!" for a mesh without a connection border of 1.704 mm, the next one still processed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/tooth/CQNLAlignImplant.h"
#include "objects/CObjPtCloud.h"
#include "tests/analysis/tooth/ImplantFixtures.h"
#include "tests/commands/analysis/ToothCommandFixture.h"

using AlignImplantCommand = ToothCommandFixture;

TEST_F(AlignImplantCommand, TheImplantIsMovedIntoTheReferenceFrame)
{
    auto* wrong = new CObjTriMesh;
    implant_fixtures::MakeImplant(*wrong, 1.5f, 0.2f);
    Add(wrong, "Wide");
    auto* implant = new CObjTriMesh;
    implant_fixtures::MakeImplant(*implant, 1.704f, 0.2f);
    // Somewhere in the scan, tilted: the frame does not depend on where it stands.
    for (CQNLPt& p : implant->m_Points) {
        const float y = p.y, z = p.z;
        p.y = 0.8f * y - 0.6f * z + 4.0f;
        p.z = 0.6f * y + 0.8f * z - 2.0f;
        p.x += 7.0f;
    }
    implant->CalcNormals();
    implant->CalcBoundingBox();
    Add(implant, "Implant 36");
    const int before = Doc().m_Objects.GetCount();
    RunOn(33540, {wrong, implant});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error aligning implant!"});
    const std::vector<CQNLObject*> aligned = InGroup("Aligned");
    ASSERT_EQ(aligned.size(), 1u);
    EXPECT_EQ(aligned[0]->GetName(), "Implant 36");
    auto* moved = dynamic_cast<CObjTriMesh*>(aligned[0]);
    ASSERT_NE(moved, nullptr);
    CQNLAlignImplant align;
    CObjPtCloud border;
    ASSERT_EQ(align.FindConnectionBorder(moved, &border, 1.704f), 0);
    float c[3], a[3], d[3];
    ASSERT_EQ(align.CalcImplantFrame(&border, c, a, d), 0);
    EXPECT_NEAR(c[0], 0.0f, 0.01f);
    EXPECT_NEAR(c[1], 0.001f, 0.01f);
    EXPECT_NEAR(c[2], 0.0f, 0.01f);
    EXPECT_NEAR(a[1], 1.0f, 1e-3f);
    EXPECT_NEAR(d[0], -1.0f, 1e-3f);
    EXPECT_EQ(Doc().m_Objects.GetCount(), before + 1);
    Doc().OnUndo();
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}
