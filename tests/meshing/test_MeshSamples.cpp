// Growing a mesh over sample points: which samples are excluded, growth from the open edges,
// border points that stop it, the progress range and ESC.

#include <gtest/gtest.h>

#include "AdvancingFront.h"
#include "core/model/CCancelException.h"
#include "platform/StrFormat.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/ScriptedEsc.h"

using namespace front_fixtures;

namespace {
constexpr float kMaxAngle = 2.0943952f;

// The base: the 10 x 10 grid mesh on x, y in 0..9. Samples: a 5 x 10 grid beside its edge
// x = 9 (x = 10..14), one sample 0.3 beside that edge and one on the base's surface.
struct CPatchCase {
    CObjTriMesh base = GridMesh(10, 10, {});
    CObjPtCloud samples;
    int nearBorder, onSurface;

    CPatchCase()
    {
        AddGrid(samples, 5, 10, 1.0f, 10.0f, 0.0f, 0.0f);
        nearBorder = samples.GetNumPoints();
        samples.AddPoint(Pt(9.3f, 4.5f, 0));
        onSurface = samples.GetNumPoints();
        samples.AddPoint(Pt(4.5f, 4.3f, 0));
        samples.m_bHasNormals = true;
        samples.CalcBoundingBox();
    }
    int Run(CQNLMeshing& mesher, int mode, CObjPtCloud* border, CObjTriMesh& result)
    {
        mesher.m_bUseNormals = 1;
        mesher.m_fNormalThreshold = 0.2f;
        return mesher.MeshSamples(&base, &samples, mode, border, 2.0f * base.GetAverageEdgeLength(), kMaxAngle,
                                  &result);
    }
};
} // namespace

TEST(MeshSamples, TheMeshGrowsOverTheSamplesBesideItsBorder)
{
    CPatchCase c;
    CObjPtCloud border;
    CObjTriMesh result;
    CQNLMeshing mesher;
    CMonitorLogCapture log;
    ASSERT_EQ(c.Run(mesher, 1, &border, result), 0);
    EXPECT_TRUE(log.Has(StrFormat("In: %d tris, %d sample points, 0 border points, out: %d tris\n",
                                  c.base.GetNumTriangles(), c.samples.GetNumPoints(), result.GetNumTriangles())));
    const EdgeCensus census = CountEdges(result);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    // The base stays the head of the result; the growth covers the samples' strip and no more.
    for (int v = 0; v < c.base.GetNumPoints(); ++v)
        EXPECT_EQ(result.m_Points[v].x, c.base.m_Points[v].x);
    EXPECT_NEAR(Area(result), 14.0 * 9.0, 14.0 * 9.0 * 0.03);
    EXPECT_EQ(result.GetNumPoints(), c.base.GetNumPoints() + 50);
}

TEST(MeshSamples, SamplesNearTheBorderAndOnTheSurfaceAreExcluded)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        CPatchCase c;
        CObjTriMesh result;
        CQNLMeshing mesher;
        c.Run(mesher, mode, nullptr, result);
        EXPECT_EQ(c.samples.m_Points[c.nearBorder].state, -2);
        EXPECT_EQ(c.samples.m_Points[c.onSurface].state, mode == 1 ? -2 : -1);
        for (const CQNLPt& v : result.m_Points)
            EXPECT_FALSE(v.x == 9.3f && v.y == 4.5f) << "the sample beside the border is used";
    }
}

TEST(MeshSamples, WithoutSamplesOrOnBorderPointsTheResultIsTheBase)
{
    CPatchCase c;
    // The base's vertices on x = 9 as border points: its edge there is not extended.
    CObjPtCloud border;
    for (const CQNLPt& p : c.base.m_Points)
        if (p.x == 9.0f)
            border.AddPoint(p);
    CObjPtCloud none;
    struct {
        CObjPtCloud* samples;
        CObjPtCloud* border;
    } cases[] = {{&none, &none}, {&c.samples, &border}};
    for (const auto& k : cases) {
        CObjTriMesh result;
        CQNLMeshing mesher;
        CMonitorLogCapture log;
        mesher.m_bUseNormals = 1;
        mesher.m_fNormalThreshold = 0.2f;
        ASSERT_EQ(mesher.MeshSamples(&c.base, k.samples, 1, k.border, 2.0f * c.base.GetAverageEdgeLength(), kMaxAngle,
                                     &result),
                  0);
        EXPECT_EQ(result.GetNumTriangles(), c.base.GetNumTriangles());
        EXPECT_TRUE(log.Has(StrFormat("In: %d tris, %d sample points, %d border points, out: %d tris\n",
                                      c.base.GetNumTriangles(), k.samples->GetNumPoints(), k.border->GetNumPoints(),
                                      c.base.GetNumTriangles())))
            << log.Text();
    }
}

TEST(MeshSamples, ProgressStaysInItsRangeAndEscCancels)
{
    {
        CScriptedEsc never(-1);
        CPatchCase c;
        CObjTriMesh result;
        CQNLMeshing mesher;
        mesher.m_nProgressStart = 500;
        mesher.m_nProgressEnd = 1000;
        ASSERT_EQ(c.Run(mesher, 1, nullptr, result), 0);
        ASSERT_FALSE(never.m_UI.m_Progress.empty());
        for (int value : never.m_UI.m_Progress)
            EXPECT_TRUE(value >= 500 && value <= 1000) << value;
        EXPECT_GT(never.m_UI.m_Progress.back(), 900);
    }
    CScriptedEsc esc(3);
    CPatchCase c;
    CObjTriMesh result;
    CQNLMeshing mesher;
    EXPECT_THROW(c.Run(mesher, 1, nullptr, result), CCancelException);
}
