// The algorithms of the scan processing on fixtures built in code and on real scans: cylinder
// merging and sampling on one and on all threads, the cloud filter chain, normals from a mesh
// and the mesh filters.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <string>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "tests/scanmodules/ScanFixtures.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

using namespace cloud_fixtures;
using namespace scan_fixtures;

namespace {

// Measures the normal (nx, ny, nz), not the position, so 1 means a unit normal. The tests use it
// both to check results and to normalise their own input.
float Length(const CQNLPt& p)
{
    return std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
}

// Two layers of a 20 x 20 grid of spacing 0.05 mm, the second 0.01 mm above the first and
// shifted by half a spacing, normals +z: a doubled scan of one surface.
void MakeDoubleLayer(CObjPtCloud& a, CObjPtCloud& b)
{
    MakeGrid(a, 20, 0.05f);
    MakeGrid(b, 20, 0.05f);
    for (CQNLPt& p : b.m_Points)
        p.x += 0.025f, p.y += 0.025f, p.z += 0.01f;
    // The points were shifted directly in the array, so the box has to be computed again from
    // them.
    b.CalcBoundingBox();
}

} // namespace

// The two halves share a band, so their union holds those scan points twice. Coverage is judged
// against that union and not the scan, so a point lost from either half would show.
TEST(ScanProcessing, CylinderMergeCoversEveryScanPointOnOneAndAllThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud scan, left, right;
    ASSERT_TRUE(ReadScanCloud("dental/upper_gap_16k.ply", scan));
    SplitWithOverlap(scan, 8.0f, left, right);
    std::vector<CQNLPt> input = left.m_Points;
    input.insert(input.end(), right.m_Points.begin(), right.m_Points.end());
    const float r = 0.3f, L = 0.2f;
    // At least two threads even on a machine with one processor, so the threaded run takes place
    // everywhere.
    for (const int threads : {1, std::max(2, omp_get_num_procs())}) {
        SCOPED_TRACE(threads);
        CMonitorLogCapture log;
        CQNLScanProcessing sp;
        sp.m_nThreads = threads;
        CObjPtCloud merged;
        ASSERT_EQ(sp.CylinderMerge({&left, &right}, &merged, r, L), 0);
        EXPECT_NE(log.Text().find("Cylindermerging: "), std::string::npos);
        EXPECT_TRUE(merged.m_bHasNormals);
        // The overlap band is there twice in the union and once in the merged cloud.
        EXPECT_LT(merged.GetNumPoints(), scan.GetNumPoints());
        // An averaged point lies in the cylinder of the point it was made for, as every point
        // it replaces does: no input point is farther than the cylinder's diameter from it.
        EXPECT_EQ(UncoveredPoints(input, merged, 2.0f * std::sqrt(r * r + L * L)), 0);
        // The average of unit normals that differ is shorter than 1, so this holds only if the
        // merge normalises its averaged normals again.
        for (const CQNLPt& p : merged.m_Points)
            ASSERT_NEAR(Length(p), 1.0f, 1e-4f);
    }
}

TEST(ScanProcessing, CylinderMergeAveragesALayerPairAndDropsZeroNormals)
{
    CObjPtCloud a, b;
    MakeDoubleLayer(a, b);
    // The grid's normals are (0, 0, 1), so clearing nz alone leaves a zero vector.
    a.m_Points[0].nz = 0.0f; // a point without a normal
    // An empty mesh among the inputs adds no points and must not make the merge fail.
    CObjTriMesh none;
    CQNLScanProcessing sp;
    CObjPtCloud merged;
    // Within a layer the next point is 0.05 away, outside the radius of 0.04. Across the layers
    // the nearest one is offset by 0.025 in x and y, so 0.035 sideways and 0.01 along the normal,
    // inside both 0.04 and 0.02. A cylinder therefore gathers points of the other layer but no
    // neighbours from its own.
    ASSERT_EQ(sp.CylinderMerge({&a, &b, &none}, &merged, 0.04f, 0.02f), 0);
    // Pairs across the layers become one point halfway between them.
    EXPECT_LT(merged.GetNumPoints(), 800 * 3 / 4);
    // Counts the points that really were averaged. One left alone stays at z = 0 or 0.01, outside
    // the range; one point of each layer gives 0.005, and one against four gives 0.002 or 0.008,
    // all inside it.
    int between = 0;
    for (const CQNLPt& p : merged.m_Points) {
        EXPECT_EQ(p.state, 0);
        EXPECT_EQ(p.colour, 0xC0C0C0);
        between += p.z > 0.001f && p.z < 0.009f ? 1 : 0;
        EXPECT_FALSE(std::fabs(p.x) < 1e-6f && std::fabs(p.y) < 1e-6f && p.z == 0.0f) << "the zero normal stays out";
    }
    EXPECT_GT(between, merged.GetNumPoints() / 2);

    // Nothing with a normal: nothing merged is a failure, not an empty scan.
    for (CQNLPt& p : a.m_Points)
        p.nz = 0.0f;
    CObjPtCloud nothing;
    EXPECT_EQ(sp.CylinderMerge({&a}, &nothing, 0.04f, 0.02f), -1);
}

TEST(ScanProcessing, JoinScansIsThePlainUnionOfCloudsAndMeshVertices)
{
    CObjPtCloud a, b;
    MakeGrid(a, 5, 1.0f);
    MakeGrid(b, 4, 1.0f, false);
    CObjTriMesh mesh;
    MakeCube(mesh);
    CObjPtCloud joined;
    EXPECT_EQ(CQNLScanProcessing().JoinScans({&a, &mesh, &b}, &joined), 0);
    ASSERT_EQ(joined.GetNumPoints(), 25 + mesh.GetNumPoints() + 16);
    // One input without normals clears the flag for the whole union, although the other inputs
    // bring theirs.
    EXPECT_FALSE(joined.m_bHasNormals) << "one cloud lacks normals";
    // The inputs follow each other in list order: the first grid fills 0 to 24, so index 25 is the
    // first mesh vertex.
    EXPECT_EQ(joined.m_Points[25].x, mesh.m_Points[0].x);
}

TEST(ScanProcessing, CylinderSamplingCoversTheCloudOnOneAndAllThreads)
{
    CObjPtCloud a, b;
    MakeDoubleLayer(a, b);
    a.Append(&b);
    // Set by hand, so the input counts as having normals whatever Append leaves in the flag.
    a.m_bHasNormals = true;
    a.m_Points[5].nz = 0.0f;
    a.CalcBoundingBox();
    const float radius = 0.06f, length = 0.02f;
    for (const int threads : {1, std::max(2, omp_get_num_procs())}) {
        SCOPED_TRACE(threads);
        CQNLScanProcessing sp;
        sp.m_nThreads = threads;
        CObjPtCloud sampled;
        sp.CylinderSpaceSample(&a, &sampled, radius, length, 1);
        EXPECT_TRUE(sampled.m_bHasNormals);
        EXPECT_LE(sampled.GetNumPoints(), a.GetNumPoints() / 3);
        // The bound is 2 * sqrt(0.0036 + 0.0004) = 0.126. Point 5 is in the checked list too:
        // without a normal it may not become a sample, but it must still have one nearby.
        EXPECT_EQ(UncoveredPoints(a.m_Points, sampled, 2.0f * std::sqrt(radius * radius + length * length)), 0);
        for (const CQNLPt& p : sampled.m_Points)
            EXPECT_FALSE(p.x == a.m_Points[5].x && p.y == a.m_Points[5].y && p.z == a.m_Points[5].z);
    }
}

// One smoothing case: the chain's smoothing stage alone on a noisy grid with states 0 .. 9.
struct SmoothCase {
    const char* name;
    float cylinder; // <= 0: the sphere form
    // Negative means no limit, while 0 is a real limit that pins the points to their places.
    float maxDeviation;
};

class SmoothingStage : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothingStage, MovesWithinItsLimitAndAveragesNormalsAndStates)
{
    const SmoothCase& c = GetParam();
    CObjPtCloud cloud;
    MakeGrid(cloud, 12, 0.1f);
    for (size_t i = 0; i < cloud.m_Points.size(); ++i) {
        CQNLPt& p = cloud.m_Points[i];
        p.z = 0.02f * Noise(static_cast<int>(i), 0);
        p.nx = 0.2f * Noise(static_cast<int>(i), 1);
        // Neighbours differ in state, so an average over them has something to change.
        p.state = static_cast<int>(i % 10);
        // ny is 0 on this grid, so only nx and nz need the division: nx = 0.2 with nz = 1 has
        // length 1.0198 and becomes 0.196 and 0.981. The cylinder check below relies on this unit
        // length.
        const float n = Length(p);
        p.nx /= n, p.nz /= n;
    }
    cloud.CalcBoundingBox();
    CObjPtCloud result;
    // The -1 and 0 values ahead of 0.15 and the last -1 keep the other stages off. The 3 turns the
    // smoothing on, where the tests below pass 0.
    ASSERT_EQ(CQNLScanProcessing().FilterCloud(&cloud, -1, 0, -1, -1, 0.15f, c.cylinder, 3, c.maxDeviation, -1,
                                               &result),
              0);
    // Smoothing neither drops nor reorders points, so index i names the same point in input and
    // result from here on.
    ASSERT_EQ(result.GetNumPoints(), cloud.GetNumPoints());
    double spreadIn = 0, spreadOut = 0;
    bool statesAveraged = false;
    for (size_t i = 0; i < cloud.m_Points.size(); ++i) {
        const CQNLPt &o = cloud.m_Points[i], &q = result.m_Points[i];
        const float moved = std::sqrt((q.x - o.x) * (q.x - o.x) + (q.y - o.y) * (q.y - o.y) + (q.z - o.z) * (q.z - o.z));
        if (c.maxDeviation >= 0) {
            EXPECT_LE(moved, c.maxDeviation + 1e-6f);
        }
        if (c.cylinder > 0) {
            // Moved along the input normal only: the move has no part across it.
            const float d[3] = {q.x - o.x, q.y - o.y, q.z - o.z};
            // With a unit normal, the squared move minus its squared part along the normal is the
            // squared part across it, which must vanish.
            const float along = d[0] * o.nx + d[1] * o.ny + d[2] * o.nz;
            EXPECT_NEAR(moved * moved - along * along, 0.0f, 1e-9f);
        }
        EXPECT_NEAR(Length(q), 1.0f, 1e-4f);
        // One changed state is enough. This also holds for the limit of 0: the positions stay, yet
        // normals and states are still averaged.
        statesAveraged |= q.state != o.state;
        spreadIn += o.z * o.z, spreadOut += q.z * q.z;
    }
    EXPECT_TRUE(statesAveraged);
    // The noise swings about the plane z = 0, so the sum of the squared heights measures it. With
    // a limit the points may not move far enough, so those cases are left out.
    if (c.maxDeviation < 0) {
        EXPECT_LT(spreadOut, 0.5 * spreadIn) << "without a limit the noise is smoothed away";
    }
    EXPECT_LT(result.m_fAvgPointDistance, 0.0f) << "the cached distance is reset";
}

// The generator's string becomes part of the test name, so each case name must be unique and made
// of letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(ScanProcessing, SmoothingStage,
                         ::testing::Values(SmoothCase{"Sphere", -1.0f, -1.0f}, SmoothCase{"Cylinder", 0.1f, -1.0f},
                                           SmoothCase{"SphereLimited", -1.0f, 0.005f},
                                           SmoothCase{"ZeroDeviation", -1.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanProcessing, FilterChainWithTheStartValuesRunsOnlyTheMedianSampling)
{
    CObjPtCloud cloud;
    MakeSphere(cloud, 3000, 3.0f, 0.01f);
    CObjPtCloud chain, direct;
    // Only the last value, 0.1, sets a stage going. The leading -1 keeps the small part filter off
    // despite its minimum of 1000, and the count of 0 keeps the smoothing off despite the values
    // around it.
    ASSERT_EQ(CQNLScanProcessing().FilterCloud(&cloud, -1, 1000, -1, -1, 0.05f, -1, 0, 0.05f, 0.1f, &chain), 0);
    ASSERT_EQ(CQNLPtCloudFunc().LopFilter(&cloud, 0.1f, 0.4f, 0.3f, 10, &direct), 0);
    ASSERT_EQ(chain.GetNumPoints(), direct.GetNumPoints());
    // Compared without a tolerance: the chain must pass on the same radius and the same 0.4, 0.3
    // and 10, and the sampling must repeat exactly from run to run.
    for (size_t i = 0; i < chain.m_Points.size(); ++i)
        ASSERT_EQ(chain.m_Points[i].x, direct.m_Points[i].x);
    EXPECT_EQ(cloud.GetNumPoints(), 3000) << "the input stays";
}

TEST(ScanProcessing, FilterChainKeepsPartsOfExactlyTheMinimumAndReportsAFailedLop)
{
    CObjPtCloud cloud;
    MakeGrid(cloud, 10, 0.1f);
    // Five points 0.1 apart link up at the distance of 0.15 and form one part, far from the grid's
    // 100 points.
    for (int k = 0; k < 5; ++k)
        cloud.AddPoint(Pt(20.0f + 0.1f * static_cast<float>(k), 0, 0));
    cloud.CalcBoundingBox();
    CQNLScanProcessing sp;
    // The minimum is inclusive: at 5 the small part stays and 105 points remain, at 6 it goes and
    // 100 remain.
    for (const auto& [minPoints, kept] : {std::pair{5, 105}, std::pair{6, 100}}) {
        CObjPtCloud result;
        ASSERT_EQ(sp.FilterCloud(&cloud, 0.15f, minPoints, -1, -1, 0, -1, 0, 0, -1, &result), 0);
        EXPECT_EQ(result.GetNumPoints(), kept) << minPoints;
    }
    // Points far apart give the projection no neighbours.
    CObjPtCloud sparse, result;
    MakeGrid(sparse, 4, 10.0f);
    CMonitorLogCapture log;
    EXPECT_EQ(sp.FilterCloud(&sparse, -1, 0, -1, -1, 0, -1, 0, 0, 0.1f, &result), -1);
    EXPECT_NE(log.Text().find("LOP failed!\n"), std::string::npos);
}

TEST(ScanProcessing, NormalsFromTheRealMeshKeepPointsNearItWithTheirStates)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud scan;
    CObjTriMesh mesh;
    ASSERT_TRUE(ReadScanCloud("dental/lower_full_16k.ply", scan));
    ASSERT_TRUE(ReadMesh("dental/lower_full_16k.stl", mesh));
    // The state carries the point's index. Once a point is dropped, positions in the result no
    // longer match the scan, and the state is the way back to the original.
    for (size_t i = 0; i < scan.m_Points.size(); ++i)
        scan.m_Points[i].state = static_cast<int>(i), scan.m_Points[i].colour = 0x123456;
    scan.m_Points[7].x += 1000.0f; // far off the surface
    CMonitorLogCapture log;
    CObjPtCloud result;
    ASSERT_EQ(CQNLScanProcessing().NormalsFromMesh(&scan, &mesh, 2.0f, &result), 0);
    EXPECT_EQ(result.GetNumPoints(), scan.GetNumPoints() - 1);
    EXPECT_NE(log.Text().find(StrFormat("Calculated %d/%d normals\n", scan.GetNumPoints() - 1,
                                               scan.GetNumPoints())),
              std::string::npos);
    EXPECT_TRUE(result.m_bHasNormals);
    int agreeing = 0;
    for (const CQNLPt& p : result.m_Points) {
        ASSERT_NE(p.state, 7);
        const CQNLPt& o = scan.m_Points[static_cast<size_t>(p.state)];
        EXPECT_EQ(p.x, o.x);
        EXPECT_EQ(p.colour, 0x123456);
        // For unit normals a product above 0.5 means less than 60 degrees between them. Nine
        // tenths must agree, not all, since a face normal can differ strongly from a vertex normal
        // at a sharp edge.
        agreeing += p.nx * o.nx + p.ny * o.ny + p.nz * o.nz > 0.5f ? 1 : 0;
    }
    EXPECT_GT(agreeing, result.GetNumPoints() * 9 / 10) << "face normals near the vertex normals";

    // With no point in reach of the mesh the call fails and leaves the result empty, unlike above,
    // where a single far point is just left out.
    CObjPtCloud far, empty;
    far.AddPoint(Pt(1000, 1000, 1000));
    EXPECT_EQ(CQNLScanProcessing().NormalsFromMesh(&far, &mesh, 2.0f, &empty), -1);
    EXPECT_EQ(empty.GetNumPoints(), 0);
}

TEST(ScanProcessing, RoughMeshOfARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud scan;
    ASSERT_TRUE(ReadScanCloud("dental/lower_full_16k.ply", scan));
    // Copied beforehand, because the scan is passed as a non-const object and its states are
    // compared afterwards.
    const std::vector<CQNLPt> before = scan.m_Points;
    CObjTriMesh rough;
    ASSERT_EQ(CQNLScanProcessing().BuildRoughMesh(&scan, &rough, 3.0f * scan.GetAvgPointDistance()), 0);
    EXPECT_GT(rough.GetNumTriangles(), 500);
    EXPECT_LT(rough.GetNumPoints(), scan.GetNumPoints());
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(scan.m_Points[i].state, before[i].state) << "the scan's states stay";
}

// One case of the mesh filters on a real scan with a small extra part.
struct MeshFilterCase {
    const char* name;
    // 0 turns the Laplace smoothing off.
    int iterations;
    // Zero and negative values both skip the spike filter.
    float spikeAngle;
    // -2 turns the part filter off, -1 keeps only the largest part, and a positive value is the
    // smallest size that stays.
    int minPart;
    bool extraPartKept;
    // Read only where the part and spike filters are off, since only then do source and result
    // match point by point.
    bool moved;
};

class MeshFilters : public ::testing::TestWithParam<MeshFilterCase> {};

TEST_P(MeshFilters, RunTheirStepsInOrder)
{
    QNL_REQUIRE_SHARED_DATA();
    const MeshFilterCase& c = GetParam();
    CObjTriMesh source, extra;
    ASSERT_TRUE(ReadMesh("general/bunny_lowres.ply", source));
    MakeBox(extra, 100, 100, 100, 101, 101, 101);
    source.Append(&extra);
    source.CalcNormals();
    // Counted after the append, so both totals include the extra box.
    const int points = source.GetNumPoints(), triangles = source.GetNumTriangles();
    CObjTriMesh result;
    ASSERT_EQ(CQNLScanProcessing().ApplyMeshFilters(&source, c.iterations, 0.01f, c.spikeAngle, c.minPart, &result), 0);
    EXPECT_EQ(source.GetNumTriangles(), triangles) << "the source stays";
    const int extraTriangles = extra.GetNumTriangles();
    if (c.extraPartKept) {
        EXPECT_GE(result.GetNumTriangles(), triangles - (c.spikeAngle > 0 ? triangles / 10 : 0));
    } else {
        // At least the whole box must be gone; further small parts of the scan may go with it.
        EXPECT_LE(result.GetNumTriangles(), triangles - extraTriangles);
    }
    if (c.minPart == -2 && c.spikeAngle <= 0) {
        ASSERT_EQ(result.GetNumPoints(), points);
        bool moved = false;
        for (int i = 0; i < points; ++i)
            moved |= result.m_Points[i].x != source.m_Points[i].x || result.m_Points[i].z != source.m_Points[i].z;
        EXPECT_EQ(moved, c.moved);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScanProcessing, MeshFilters,
    ::testing::Values(MeshFilterCase{"AllOffCopies", 0, -1.0f, -2, true, false},
                      MeshFilterCase{"LaplaceOnly", 3, -1.0f, -2, true, true},
                      MeshFilterCase{"ZeroSpikeAngleSkips", 0, 0.0f, -2, true, false},
                      MeshFilterCase{"KeepOnlyLargest", 0, -1.0f, -1, false, false},
                      MeshFilterCase{"MinPartSize", 0, -1.0f, 100, false, false},
                      MeshFilterCase{"StartValues", 3, -1.0f, -1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });
