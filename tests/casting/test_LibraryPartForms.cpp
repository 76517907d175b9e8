// Our own library parts: the three retention elements and the 28 tooth forms are closed,
// manifold, outward-facing bodies; the teeth follow their kinds and carry the crown labels.
#include <gtest/gtest.h>

#include <set>

#include "casting/archive/CCastIO.h"
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "casting/library/CastLibraryParts.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/MeshVolume.h"

namespace {

float Width(const CObjTriMesh& m, int axis)
{
    float b[6];
    m.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return b[2 * axis + 1] - b[2 * axis];
}

} // namespace

TEST(LibraryPartForms, EveryRetentionAndToothIsAClosedOutwardBody)
{
    std::vector<std::pair<std::string, int (*)(CObjTriMesh*)>> parts = {
        {"cylinder", MakeRetentionCylinder}, {"balls", MakeRetentionBalls}, {"rings", MakeRetentionRings}};
    for (int i = 0; i < 28; ++i)
        parts.emplace_back(LibraryToothFiles[static_cast<size_t>(i)], nullptr);
    for (size_t k = 0; k < parts.size(); ++k) {
        SCOPED_TRACE(parts[k].first);
        CObjTriMesh mesh;
        ASSERT_EQ(k < 3 ? parts[k].second(&mesh) : MakeLibraryTooth(static_cast<int>(k) - 3, &mesh), 0);
        const CCastMeshCheckResult checks = CheckCastingMesh(&mesh);
        EXPECT_EQ(checks.openEdges + checks.multiNeighbourEdges + checks.singleVertexConnections +
                      checks.inconsistentNormals,
                  0);
        EXPECT_GT(EnclosedVolume(mesh), 10.0) << "outward triangles enclose a positive volume";
        if (k < 3) {
            float b[6];
            mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            EXPECT_FLOAT_EQ(b[4], 0.0f) << "stands on z = 0";
            EXPECT_GE(b[5], 6.0f) << "high enough for a 4 mm depth and 1.5 mm below the surface";
        }
    }
    EXPECT_EQ(MakeLibraryTooth(28, nullptr), -1);
}

TEST(LibraryPartForms, TeethFollowTheirKindAndCarryTheCrownLabels)
{
    CObjTriMesh central, canine, molar, lowerIncisor;
    ASSERT_EQ(MakeLibraryTooth(0, &central), 0);      // 11
    ASSERT_EQ(MakeLibraryTooth(2, &canine), 0);       // 13
    ASSERT_EQ(MakeLibraryTooth(5, &molar), 0);        // 16
    ASSERT_EQ(MakeLibraryTooth(21, &lowerIncisor), 0); // 41
    EXPECT_GT(Width(molar, 0), Width(central, 0));
    EXPECT_GT(Width(central, 0), Width(lowerIncisor, 0));
    EXPECT_GT(Width(molar, 1), Width(molar, 2) * 1.2f) << "a molar is broader than high";
    // The incisor ends in an edge: near its top it is far thinner labio-lingually.
    float b[6];
    central.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    float nearTop = 0;
    for (const CQNLPt& p : central.m_Points)
        if (p.z > b[5] - 1.0f)
            nearTop = std::max(nearTop, std::fabs(p.y));
    EXPECT_LT(2 * nearTop, 0.5f * Width(central, 1));
    // Labels: the molar's four cusps on its occlusal side, all four faces elsewhere; flags odd.
    std::set<int> cusps, faces;
    for (const CQNLPt& p : molar.m_Points)
        (p.state & 0x8000 ? cusps : faces).insert(p.state & 0x8000 ? p.state & 0x7E0 : p.state & 0x7800);
    EXPECT_EQ(cusps, (std::set<int>{0x20, 0x40, 0x80, 0x100}));
    EXPECT_EQ(faces, (std::set<int>{0x800, 0x1000, 0x2000, 0x4000}));
    for (const CQNLMeshTri& t : molar.m_Triangles)
        ASSERT_EQ(t.flag % 2, 1);
    // The canine's one point is its highest vertex, over its middle.
    const CQNLPt* tip = &canine.m_Points.front();
    for (const CQNLPt& p : canine.m_Points)
        if (p.z > tip->z)
            tip = &p;
    EXPECT_LT(std::hypot(tip->x, tip->y), 0.5f);
}
