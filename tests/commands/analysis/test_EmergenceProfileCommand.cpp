// "Create Emergence Profile" (33594) through the dispatcher: a tube of 100 profiles of 20 points
// from the document's pl curve to its zp curve over a frustum-shaped mesh, its end rings on the
// two curves; the name suffix "EP" only after a '_' in the third-last place; a document without
// a zp curve is reported per mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "tests/commands/analysis/ToothCommandFixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A circle of the radius at the height, n points counter-clockwise.
CObjPtCloud* Circle(float radius, float z, int n)
{
    auto* c = new CObjPtCloud;
    for (int k = 0; k < n; ++k) {
        CQNLPt p;
        p.x = static_cast<float>(radius * std::cos(2 * kPi * k / n));
        p.y = static_cast<float>(radius * std::sin(2 * kPi * k / n));
        p.z = z;
        c->AddPoint(p);
    }
    c->CalcBoundingBox();
    return c;
}

// The frustum from radius 2.5 at z = 0 down to 1.8 at z = -3, rings 0.1 mm apart, facing out.
CObjTriMesh* Frustum()
{
    auto* mesh = new CObjTriMesh;
    const int sectors = 90, rings = 31;
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < sectors; ++k) {
            const float z = -0.1f * i, r = 2.5f - 0.7f * (static_cast<float>(i) / (rings - 1));
            CQNLPt p;
            p.x = static_cast<float>(r * std::cos(2 * kPi * k / sectors));
            p.y = static_cast<float>(r * std::sin(2 * kPi * k / sectors));
            p.z = z;
            mesh->AddPoint(p);
        }
    for (int i = 0; i + 1 < rings; ++i)
        for (int k = 0; k < sectors; ++k) {
            const int a = i * sectors + k, b = i * sectors + (k + 1) % sectors, c = a + sectors, d = b + sectors;
            CQNLMeshTri t1, t2;
            t1.v[0] = a, t1.v[1] = c, t1.v[2] = d;
            t2.v[0] = a, t2.v[1] = d, t2.v[2] = b;
            mesh->AddTriangle(t1);
            mesh->AddTriangle(t2);
        }
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return mesh;
}

} // namespace

class EmergenceProfileCommand : public ToothCommandFixture {};

TEST_F(EmergenceProfileCommand, ATubeOfProfilesRunsFromThePlToTheZpCurve)
{
    CObjTriMesh* named = Add(Frustum(), "Abut_L1");
    CObjTriMesh* plain = Add(Frustum(), "Abutment");
    Add(Circle(2.5f, 0.0f, 72), "Case_PL");
    Add(Circle(1.8f, -3.0f, 64), "Case_zp");
    const int before = Doc().m_Objects.GetCount();
    AnswerOK(1);
    RunOn(33594, {named, plain});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    const std::vector<CQNLObject*> profiles = InGroup("Emergence profile");
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0]->GetName(), "Abut_EP");
    EXPECT_EQ(profiles[1]->GetName(), "Abutment") << "no '_' in the third-last place";
    EXPECT_EQ(profiles[0]->GetColor(), 13928618);
    auto* tube = dynamic_cast<CObjTriMesh*>(profiles[0]);
    ASSERT_NE(tube, nullptr);
    ASSERT_EQ(tube->GetNumPoints(), 2000);
    EXPECT_EQ(tube->GetNumTriangles(), 3800);
    for (int k = 0; k < 100; ++k) {
        const CQNLPt& top = tube->m_Points[static_cast<size_t>(20 * k)];
        const CQNLPt& bottom = tube->m_Points[static_cast<size_t>(20 * k + 19)];
        ASSERT_NEAR(top.z, 0.0f, 1e-4f) << "the pl ring stays on the pl curve";
        ASSERT_NEAR(std::hypot(top.x, top.y), 2.5f, 0.01f);
        ASSERT_NEAR(bottom.z, -3.0f, 1e-4f) << "the zp ring stays on the zp curve";
        ASSERT_NEAR(std::hypot(bottom.x, bottom.y), 1.8f, 0.01f);
        // Each profile runs down the frustum without turning back.
        for (int m = 1; m < 20; ++m)
            ASSERT_LT(tube->m_Points[static_cast<size_t>(20 * k + m)].z, tube->m_Points[static_cast<size_t>(20 * k + m - 1)].z + 1e-3f);
    }
    EXPECT_EQ(Doc().m_Objects.GetCount(), before + 2) << "the meshes kept";
}

TEST_F(EmergenceProfileCommand, WithoutAZpCurveEachMeshIsReported)
{
    CObjTriMesh* mesh = Add(Frustum(), "Abut_L1");
    Add(Circle(2.5f, 0.0f, 72), "Case_pl");
    const int before = Doc().m_Objects.GetCount();
    AnswerOK(1);
    RunOn(33594, {mesh});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Abut_L1: Unable to get needed elements!"});
    EXPECT_EQ(Doc().m_Objects.GetCount(), before);
}
