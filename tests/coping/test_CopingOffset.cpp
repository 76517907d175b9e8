// Offsetting a coping shape mesh by a table: the closing of its borders, the clipping at the
// margin against a reference and the correction of vertices just behind the reference.
#include <gtest/gtest.h>

#include <cmath>

#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_Shaping.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "coping/CVorlo_Tools.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/offset/CQNLOffset.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLExportData.h"
#include "objects/io/CQNLImportData.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "prepline/CQNLPLDetection.h"
#include "tests/coping/OffsetTableFixtures.h"
#include "tests/prepline/StumpFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

using tablefixtures::MakeDomeShape;

namespace {

float TopHeight(const CObjTriMesh& mesh)
{
    float zmax = -1e9f;
    for (const CQNLPt& p : mesh.m_Points)
        zmax = std::max(zmax, p.z);
    return zmax;
}

} // namespace

TEST(CopingOffset, VerticesJustBehindTheReferenceMoveOntoIt)
{
    CObjTriMesh reference;
    MakeSheet(reference, 10, 10, 1.0f, 0.0f, -5.0f, -5.0f);
    CObjTriMesh mesh;
    for (float z : {-0.1f, -0.3f, 0.1f})
        AddTestPoint(mesh, 0.3f, 0.2f, z);
    CVorlo_Tools tools;
    EXPECT_EQ(tools.CorrectToSurface(&mesh, &reference), 0);
    EXPECT_NEAR(mesh.m_Points[0].z, 0.0f, 1e-5f) << "0.1 mm behind: moved onto the surface";
    EXPECT_NEAR(mesh.m_Points[0].x, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(mesh.m_Points[1].z, -0.3f) << "0.3 mm behind: too far, stays";
    EXPECT_FLOAT_EQ(mesh.m_Points[2].z, 0.1f) << "in front of the surface: stays";
}

TEST(CopingOffset, VerticesInAPocketFarBehindTheReferenceMoveOntoItAndTheMarginBandStays)
{
    // A coping sheet 0.1 behind a flat reference (within the correction's reach), with two
    // pockets 0.3 behind (one vertex, and two joined ones) and a band 0.3 behind that runs
    // from its border inwards, as a coping runs down to its margin.
    CObjTriMesh reference;
    MakeSheet(reference, 20, 20, 1.0f, 0.0f, -5.0f, -5.0f);
    CObjTriMesh mesh;
    MakeSheet(mesh, 10, 10, 1.0f, -0.1f);
    const auto at = [&mesh](int i, int j) -> CQNLPt& { return mesh.m_Points[static_cast<size_t>(j * 11 + i)]; };
    for (CQNLPt* p : {&at(3, 3), &at(6, 6), &at(7, 6), &at(0, 5), &at(1, 5), &at(2, 5)})
        p->z = -0.3f;
    CVorlo_Tools tools;
    EXPECT_EQ(tools.CorrectPocketsToSurface(&mesh, &reference), 3);
    for (const CQNLPt* p : {&at(3, 3), &at(6, 6), &at(7, 6)}) {
        EXPECT_NEAR(p->z, 0.0f, 1e-5f) << "a pocket vertex at " << p->x << " " << p->y << " onto the reference";
        EXPECT_NEAR(p->x, std::round(p->x), 1e-5f) << "straight onto it";
    }
    for (const CQNLPt* p : {&at(0, 5), &at(1, 5), &at(2, 5)})
        EXPECT_FLOAT_EQ(p->z, -0.3f) << "the band from the border at " << p->x << " " << p->y << " stays";
    EXPECT_FLOAT_EQ(at(5, 5).z, -0.1f) << "a vertex within the correction's reach is left to it";
}

TEST(CopingOffset, TrianglesDippingBehindAFoldOfTheReferenceArePushedOutUncrossed)
{
    // A reference roof z = -0.2 |x| (its ridge a fold the facets cut under), and a coping sheet
    // 0.01 outside it with its vertices at x = -2.5 .. 2.5: the squares between -0.5 and 0.5
    // span the ridge and dip 0.09 behind it, though each of their vertices lies outside. One
    // vertex next to the ridge lies 0.05 behind (the correction's, not the push's).
    constexpr float kSlope = 0.2f;
    const auto roof = [](float x) { return -kSlope * std::fabs(x); };
    CObjTriMesh reference;
    MakeSheet(reference, 20, 20, 0.5f, 0.0f, -5.0f, -5.0f);
    for (CQNLPt& p : reference.m_Points)
        p.z = roof(p.x);
    reference.CalcNormals();
    reference.CalcBoundingBox();
    CObjTriMesh mesh;
    MakeSheet(mesh, 5, 4, 1.0f, 0.0f, -2.5f, -2.0f);
    for (CQNLPt& p : mesh.m_Points)
        p.z = roof(p.x) + 0.01f;
    const auto at = [](int i, int j) { return static_cast<size_t>(j * 6 + i); };
    mesh.m_Points[at(3, 4)].z -= 0.06f;
    mesh.CalcNormals();
    const CObjTriMesh before(mesh);
    // How far the ridge triangles without the deep vertex (squares i = 2, rows 0..2) dip behind
    // the roof at their centres and edge middles.
    const auto deepestDip = [&](const CObjTriMesh& m) {
        float dip = 0;
        for (int j = 0; j < 3; ++j)
            for (int t = 0; t < 2; ++t) {
                const CQNLMeshTri& T = m.m_Triangles[static_cast<size_t>(2 * (j * 5 + 2) + t)];
                const CQNLPt &A = m.m_Points[T.v[0]], &B = m.m_Points[T.v[1]], &C = m.m_Points[T.v[2]];
                const float w[4][3] = {{1 / 3.0f, 1 / 3.0f, 1 / 3.0f}, {0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}};
                for (const auto& k : w) {
                    const float x = k[0] * A.x + k[1] * B.x + k[2] * C.x, z = k[0] * A.z + k[1] * B.z + k[2] * C.z;
                    dip = std::max(dip, roof(x) - z);
                }
            }
        return dip;
    };
    ASSERT_GT(deepestDip(before), 0.08f) << "the fixture's ridge triangles dip behind the roof";

    CVorlo_Tools tools;
    // The ridge columns are pushed but at the top row, where each ridge triangle has the deep
    // vertex; the triangles off the ridge lie outside.
    EXPECT_EQ(tools.CorrectFacetsToSurface(&mesh, &reference), 8);
    EXPECT_LT(deepestDip(mesh), 0.01f) << "the ridge triangles raised out of the roof";
    for (int j = 0; j < 4; ++j)
        for (int i : {2, 3})
            EXPECT_GT(mesh.m_Points[at(i, j)].z - before.m_Points[at(i, j)].z, 0.08f) << "vertex " << i << " " << j;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 5; ++i) {
            if ((i == 2 || i == 3) && j < 4)
                continue;
            const CQNLPt &p = mesh.m_Points[at(i, j)], &q = before.m_Points[at(i, j)];
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "vertex " << i << " " << j << " stays";
        }
    CObjTriMesh copy(mesh);
    EXPECT_EQ(CQNLMeshFunc().FindSelfIntersections(&copy, nullptr), 0) << "the pushed sheet is uncrossed";
}

TEST(CopingOffset, WithoutReferenceEveryBorderIsClosed)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 12, 24, 3.0f);
    dome.CalcAvgEdgeLength();
    std::vector<float> table(dome.GetNumPoints(), 0.2f); // outwards
    std::vector<int> addresses;
    for (const CQNLPt& p : dome.m_Points)
        addresses.push_back(p.state);
    CObjTriMesh result;
    CVorlo_Tools tools;
    ASSERT_EQ(tools.OffsetAndClip(&dome, &result, table, nullptr), 0);
    ASSERT_GT(result.GetNumTriangles(), 0);
    for (size_t i = 0; i < addresses.size(); ++i)
        ASSERT_EQ(dome.m_Points[i].state, addresses[i]) << "the dome's grid address of vertex " << i;
    const EdgeCensus census = CountEdges(result);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    // The offset lies 0.2 mm outside the dome's top.
    EXPECT_NEAR(TopHeight(result), 3.2f, 0.08f);
}

TEST(CopingOffset, WithReferenceTheMarginStaysOpenAndTheResultOutsideIt)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 12, 24, 3.0f);
    dome.CalcAvgEdgeLength();
    CObjTriMesh reference;
    MakeIcosphere(reference, 4, 3.3f);
    // Check Anatomic: a zero table limited against the reference pushes the dome out onto it.
    CVorlo_OffsetTable tables;
    std::vector<float> table;
    EXPECT_GT(tables.BuildCheckAnatomicTable(&dome, &reference, table), 0);
    for (float& v : table)
        v = -v;
    CObjTriMesh result;
    CVorlo_Tools tools;
    ASSERT_EQ(tools.OffsetAndClip(&dome, &result, table, &reference), 0);
    const EdgeCensus census = CountEdges(result);
    EXPECT_GT(census.open, 0) << "the margin stays open";
    EXPECT_NEAR(TopHeight(result), 3.3f, 0.08f);
}

TEST(CopingOffset, AZeroTableAgainstAFarReferenceGivesTheShapeBack)
{
    CObjTriMesh dome;
    MakeDomeShape(dome, 12, 24, 3.0f);
    dome.CalcAvgEdgeLength();
    CObjTriMesh far;
    MakeIcosphere(far, 2, 1.0f, {30.0f, 0.0f, 0.0f});
    CVorlo_OffsetTable tables;
    std::vector<float> table;
    ASSERT_EQ(tables.BuildCheckAnatomicTable(&dome, &far, table), 0);
    CObjTriMesh result;
    CVorlo_Tools tools;
    ASSERT_EQ(tools.OffsetAndClip(&dome, &result, table, &far), 0);
    EXPECT_NEAR(TopHeight(result), 3.0f, 0.02f);
    EXPECT_GT(CountEdges(result).open, 0) << "the margin stays open";
}

TEST(CopingOffset, ABorderThePatchingCannotCloseFails)
{
    // A dome of 8 mm radius: the offset's margin has far more points than a patch may close.
    CObjTriMesh dome;
    MakeDomeShape(dome, 20, 72, 8.0f);
    dome.CalcAvgEdgeLength();
    std::vector<float> table(dome.GetNumPoints(), 0.1f);
    CObjTriMesh result;
    CVorlo_Tools tools;
    EXPECT_EQ(tools.OffsetAndClip(&dome, &result, table, nullptr), -1);
}

// The coping shape of the synthetic stump (as it comes back from an STL file) cut along its
// detected preparation line, pushed out onto the stump moved 0.4 mm outwards: the offset shell
// folds onto itself at the concave corner above the shoulder, and the coping must still come
// out two-manifold, open only at the margin.
TEST(CopingOffset, TheCheckedCopingOfAShoulderedStumpIsTwoManifold)
{
    CObjTriMesh synthetic, stump, cap, jaw;
    stump_fixtures::MakeStumpMesh(synthetic, 120, 0.1f);
    const std::string file = TestTempDir("coping-offset-stump") / "stump.stl";
    ASSERT_EQ(CQNLExportData().WriteBinarySTL(file, &synthetic), 0);
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &stump), 0);
    stump.CalcNormals();
    stump.CalcBoundingBox();
    CQNLPLDetection detection;
    CObjPtCloud detected, line, newLine;
    ASSERT_EQ(detection.DetectPL(&stump, 200, &detected), 0);
    CQNLPtCloudFunc().ResampleBySpacing(&detected, &line, 0.1f, 0);
    CQNLPLCorrectionInlay().ResampleCurve(&line);
    ASSERT_GE(detection.CutAlongPL(&stump, &line, &cap, &jaw, &newLine), 0);
    CObjPtCloud grid, border;
    CObjTriMesh shape;
    ASSERT_EQ(CVorlo_Shaping().BuildShape(&cap, &newLine, 0, &grid, 0.3f), 0);
    ASSERT_EQ(CVorlo_Tools().MeshShape(&grid, &shape, &border), 0);
    shape.CalcAvgEdgeLength();
    CObjTriMesh hull = stump_fixtures::OffsetHull(stump, 0.4f);
    std::vector<float> table;
    ASSERT_GT(CVorlo_OffsetTable().BuildCheckAnatomicTable(&shape, &hull, table), 0);
    for (float& v : table)
        v = -v;
    CObjTriMesh coping;
    ASSERT_EQ(CVorlo_Tools().OffsetAndClip(&shape, &coping, table, &hull), 0);
    const EdgeCensus census = CountEdges(coping);
    EXPECT_EQ(census.nonManifold, 0);
    CObjPtCloud margin;
    ASSERT_GE(CQNLOffset().GetLongestBorder(&coping, &margin), 0);
    EXPECT_EQ(census.open, margin.GetNumPoints()) << "the margin is the only hole";
}

TEST(CopingOffset, AnOffsetWhoseSkirtCannotBeCutOffFails)
{
    // A patch far smaller than its offset: the offset surface is a blob round it, every point
    // of it nearest to the patch's border, so that no cut leaves a surface over the patch.
    // Going on with the uncut blob, or with the nothing a cut leaves, is no offset.
    CObjTriMesh far;
    MakeIcosphere(far, 2, 1.0f, {30.0f, 0.0f, 0.0f});
    for (const float offset : {-0.3f, 1.0f}) {
        SCOPED_TRACE(offset);
        CObjTriMesh patch;
        MakeSheet(patch, 1, 1, 0.1f);
        patch.CalcAvgEdgeLength();
        CObjTriMesh result;
        EXPECT_EQ(CVorlo_Tools().OffsetAndClip(&patch, &result, std::vector<float>(4, offset), &far), -1);
    }
}
