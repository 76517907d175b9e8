// Registration onto a nominal object on real scans: known motions recovered, the stop rule,
// repeatability on any thread count, failures, and the pre-registration by rotation.
#include <gtest/gtest.h>

#include <omp.h>

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "registration/CQNLRegiMatching.h"
#include "tests/registration/RegistrationFixture.h"
#include "tests/support/LogCapture.h"

using namespace regtest;

namespace {

struct CBestFit {
    int result = 0;
    float transform[12] = {};
    float distance = 0;
    int pairs = 0;
};

CBestFit BestFitLevel1(CQNLObject* target, CQNLObject* moving, float factor, int sample, int iterations, int minPairs,
                       bool verbose = false)
{
    CBestFit fit;
    CQNLRegiMatching matcher;
    fit.result = matcher.BestFitLevel1(target, {moving}, factor, sample, iterations, minPairs, false, verbose,
                                       fit.transform, fit.distance, fit.pairs);
    return fit;
}

// A copy that fits exactly ends at a distance of a few nanometres, where rounding alone moves
// the quotients past the limit on some processors, or below the distance (0.000001) that stops
// at once: neither tells the windows of the stop rule. Fixed noise of up to 0.01 mm on the
// measured copy keeps the end distance far above that.
void AddFixedNoise(CMovedScan& c)
{
    for (size_t i = 0; i < c.measured.m_Points.size(); ++i)
        c.measured.m_Points[i].z += 0.01f * (static_cast<float>((i * 2654435761u >> 8) % 1001) / 1000.0f - 0.5f);
    c.measured.CalcBoundingBox();
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// Copies of real scans turned 2 degrees and moved 0.5 mm come back to within 0.02 mm (RMS over
// all vertices) with the casting's best-fit values.
TEST(RegiMatching, BestFitRecoversTwoDegreesAndHalfAMillimetreOnRealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"lower_full_16k.ply", "upper_ios_100k.stl"}) {
        SCOPED_TRACE(file);
        CMovedScan c(file);
        const CBestFit fit = BestFitLevel1(&c.nominal, &c.measured, 10.0f, 500, 200, 15);
        ASSERT_EQ(fit.result, 0);
        float R[9], rms, largest;
        RowsOf(fit.transform, R);
        RecoveryError(c.scan, c.motion, R, fit.transform + 9, rms, largest);
        EXPECT_LT(rms, 0.02f) << "largest " << largest;
        EXPECT_LT(fit.distance, 0.02f);
        EXPECT_GE(fit.pairs, 15);
    }
}

// The stop rule: at least 51 iterations (50 small quotients after the first value), at most
// the maximum given.
TEST(RegiMatching, BestFitLevel1IterationCountsFollowTheStopRule)
{
    QNL_REQUIRE_SHARED_DATA();
    CMovedScan c("lower_full_16k.ply");
    AddFixedNoise(c);
    {
        CMonitorLogCapture log;
        BestFitLevel1(&c.nominal, &c.measured, 10.0f, 500, 200, 15, true);
        const int iterations = Count(log.Text(), "\n*** Iteration ");
        EXPECT_GE(iterations, 51);
        EXPECT_LT(iterations, 200);
        EXPECT_TRUE(log.Has("\n*******  Best Fit Registration\n\n")) << log.Text().substr(0, 400);
    }
    {
        CMonitorLogCapture log;
        BestFitLevel1(&c.nominal, &c.measured, 10.0f, 500, 30, 15, true);
        EXPECT_EQ(Count(log.Text(), "\n*** Iteration "), 30);
    }
}

TEST(RegiMatching, BestFitTwoLevelsRecoversTheMotionAndPassesBothLevels)
{
    QNL_REQUIRE_SHARED_DATA();
    CMovedScan c("lower_full_16k.ply");
    AddFixedNoise(c);
    CMonitorLogCapture log;
    CQNLRegiMatching matcher;
    float transform[12], distance;
    int pairs;
    ASSERT_EQ(matcher.BestFitTwoLevels(&c.nominal, {&c.measured}, 10.0f, 500, 200, 15, false, true, transform, distance,
                                       pairs),
              0);
    const std::string& text = log.Text();
    const size_t level2 = text.find("\n--- Level 2 ---\n");
    ASSERT_NE(level2, std::string::npos);
    EXPECT_GE(Count(text.substr(0, level2), "\n*** Iteration "), 6);
    EXPECT_GE(Count(text.substr(level2), "\n*** Iteration "), 41);
    float R[9], rms, largest;
    RowsOf(transform, R);
    RecoveryError(c.scan, c.motion, R, transform + 9, rms, largest);
    EXPECT_LT(rms, 0.02f);
}

// The result does not depend on the number of threads, and a run repeats exactly.
TEST(RegiMatching, ResultsAreIdenticalOnAnyThreadCount)
{
    QNL_REQUIRE_SHARED_DATA();
    CMovedScan c("upper_ios_100k.stl");
    // A cloud target too, whose normals the search computes on demand.
    CObjPtCloud cloud;
    for (const CQNLPt& p : c.scan.m_Points)
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
    const int threads = omp_get_max_threads();
    for (CQNLObject* target : {static_cast<CQNLObject*>(&c.nominal), static_cast<CQNLObject*>(&cloud)}) {
        SCOPED_TRACE(target->GetType());
        std::vector<CBestFit> fits;
        for (int n : {1, 4, 1}) {
            omp_set_num_threads(n);
            fits.push_back(BestFitLevel1(target, &c.measured, 10.0f, 2000, 20, 15));
        }
        omp_set_num_threads(threads);
        for (const CBestFit& fit : fits) {
            ASSERT_EQ(fit.result, 0);
            EXPECT_EQ(fit.pairs, fits[0].pairs);
            EXPECT_EQ(fit.distance, fits[0].distance);
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(fit.transform[i], fits[0].transform[i]) << i;
        }
    }
}

TEST(RegiMatching, NoOverlapLogsAndReturnsMinusThree)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    CObjTriMesh nominal;
    nominal = scan;
    nominal.CalcBoundingBox();
    CMotion far;
    far.t[0] = 200.0f;
    CObjTriMesh measured;
    Moved(scan, far, measured);
    HeadlessUI().Reset();
    CMonitorLogCapture log;
    const CBestFit fit = BestFitLevel1(&nominal, &measured, 10.0f, 500, 200, 15);
    EXPECT_EQ(fit.result, -3);
    EXPECT_TRUE(log.Has("NO OVERLAPPING, NO REGISTRATION!!!!\n"));
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

namespace {

// A cut-out of the scan: the triangles whose corners all lie within the radius of a vertex.
void CutOut(const CObjTriMesh& scan, int centre, float radius, CObjTriMesh& out)
{
    const CQNLPt& c = scan.m_Points[centre];
    std::vector<int> index(scan.m_Points.size(), -1);
    CQNLMathCore math;
    for (size_t i = 0; i < scan.m_Points.size(); ++i)
        if (math.SquaredDistance(&scan.m_Points[i].x, &c.x) <= radius * radius) {
            index[i] = static_cast<int>(out.m_Points.size());
            out.m_Points.push_back(scan.m_Points[i]);
        }
    for (const CQNLMeshTri& T : scan.m_Triangles) {
        if (index[T.v[0]] < 0 || index[T.v[1]] < 0 || index[T.v[2]] < 0)
            continue;
        CQNLMeshTri U = T;
        for (int k = 0; k < 3; ++k)
            U.v[k] = index[T.v[k]];
        out.m_Triangles.push_back(U);
    }
    out.CalcNormals();
    out.CalcBoundingBox();
}

struct CCutOutCase {
    CObjTriMesh nominal;
    CObjTriMesh cut;   // in place
    CObjTriMesh moved; // moved by the motion
    CMotion motion;
    int centre = 0;
};

void MakeCutOutCase(CCutOutCase& c)
{
    const CObjTriMesh& scan = Scan("lower_full_16k.ply");
    c.nominal = scan;
    c.nominal.CalcNormals();
    c.nominal.CalcBoundingBox();
    float centre[3];
    Centre(scan, centre);
    // The vertex nearest to the middle of the box in x and y, on the occlusal side.
    float best = 1e30f;
    for (size_t i = 0; i < scan.m_Points.size(); ++i) {
        const CQNLPt& p = scan.m_Points[i];
        const float d = (p.x - centre[0]) * (p.x - centre[0]) + (p.y - centre[1] - 15.0f) * (p.y - centre[1] - 15.0f) -
                        0.01f * p.z;
        if (d < best) {
            best = d;
            c.centre = static_cast<int>(i);
        }
    }
    CutOut(c.nominal, c.centre, 8.0f, c.cut);
    const float axis[3] = {0.0f, 0.6f, 0.8f};
    const float shift[3] = {2.0f, -1.5f, 1.0f};
    c.motion = TurnAndShift(&c.nominal.m_Points[c.centre].x, axis, 25.0f, shift);
    Moved(c.cut, c.motion, c.moved);
}

} // namespace

// The working-model improvement with one marked pair: pre-registration by rotation about the
// picked normals, then the single-level best fit, finds a moved cut-out again.
TEST(RegiMatching, CutOutFoundAgainFromOnePickPair)
{
    QNL_REQUIRE_SHARED_DATA();
    CCutOutCase c;
    MakeCutOutCase(c);
    const CQNLPt& picked = c.nominal.m_Points[c.centre];
    CQNLMathCore math;
    float movedPoint[3], movedNormal[3];
    const float zero[3] = {0, 0, 0};
    math.TransformPoint(&picked.x, movedPoint, c.motion.R, c.motion.t);
    math.TransformPoint(&picked.nx, movedNormal, c.motion.R, zero);

    CQNLRegiMatching matcher;
    float R0[9], t0[3];
    ASSERT_EQ(matcher.PreRegisterByRotation(&c.nominal, &c.moved, &picked.x, movedPoint, &picked.nx, movedNormal, 32,
                                            10.0f, 100, 40, 3, false, true, R0, t0),
              0);
    CObjTriMesh pre;
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(&c.moved, &pre, R0, t0);
    pre.CalcBoundingBox();
    float transform[12], distance;
    int pairs;
    ASSERT_EQ(matcher.BestFitLevel1(&c.nominal, {&pre}, 10.0f, 500, 200, 15, false, true, transform, distance, pairs),
              0);
    float R1[9];
    RowsOf(transform, R1);
    math.AppendTransform(R0, t0, R1, transform + 9);
    float rms, largest;
    RecoveryError(c.cut, c.motion, R0, t0, rms, largest);
    EXPECT_LT(rms, 0.05f) << "largest " << largest;
}

TEST(RegiMatching, PreRegistrationTestsTwelveAnglesWithProgress)
{
    QNL_REQUIRE_SHARED_DATA();
    CCutOutCase c;
    MakeCutOutCase(c);
    const CQNLPt& picked = c.nominal.m_Points[c.centre];
    CQNLMathCore math;
    float movedPoint[3], movedNormal[3];
    const float zero[3] = {0, 0, 0};
    math.TransformPoint(&picked.x, movedPoint, c.motion.R, c.motion.t);
    math.TransformPoint(&picked.nx, movedNormal, c.motion.R, zero);
    HeadlessUI().Reset();
    CMonitorLogCapture log;
    CQNLRegiMatching matcher;
    float R[9], t[3];
    ASSERT_EQ(matcher.PreRegisterByRotation(&c.nominal, &c.moved, &picked.x, movedPoint, &picked.nx, movedNormal, 12,
                                            10.0f, 100, 20, 3, false, true, R, t),
              0);
    std::string expected;
    for (int a = 0; a < 360; a += 30)
        expected += "Testing angle: " + std::to_string(a) + "\n";
    std::string shown;
    for (size_t at = log.Text().find("Testing angle: "); at != std::string::npos;
         at = log.Text().find("Testing angle: ", at + 1))
        shown += log.Text().substr(at, log.Text().find('\n', at) - at + 1);
    EXPECT_EQ(shown, expected);
    const std::vector<int> progress = {0, 91, 182, 273, 364, 455, 545, 636, 727, 818, 909, 1000};
    EXPECT_EQ(HeadlessUI().m_Progress, progress);
    EXPECT_TRUE(log.Has("Best angle: "));
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST(RegiMatching, FailedPreRegistrationKeepsTheStartTransformAndOneAngleIsFine)
{
    QNL_REQUIRE_SHARED_DATA();
    CCutOutCase c;
    MakeCutOutCase(c);
    const CQNLPt& picked = c.nominal.m_Points[c.centre];
    const float up[3] = {0, 0, 1};
    CQNLMathCore math;
    float R0[9], t0[3];
    math.TransformFromDirections(&picked.x, &picked.x, up, &picked.nx, R0, t0, false);
    for (int angles : {12, 1}) {
        SCOPED_TRACE(angles);
        HeadlessUI().Reset();
        CQNLRegiMatching matcher;
        float R[9], t[3];
        // More pairs than a sample of 100 can give: no angle overlaps.
        EXPECT_EQ(matcher.PreRegisterByRotation(&c.nominal, &c.cut, &picked.x, &picked.x, &picked.nx, up, angles,
                                                10.0f, 100, 5, 1000, false, false, R, t),
                  -3);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(R[i], R0[i]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t[i], t0[i]);
        EXPECT_EQ(HeadlessUI().m_Progress.back(), 1000);
        EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    }
}
