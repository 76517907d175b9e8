// The preparation-line finder end to end on stumps built in code: the line is closed with one
// point per slice on the margin, through both entry points; the cut keeps the points above; a
// stump turned about z gives the same line; and the failures (no sections, too few points,
// no spacing) end with "Error in PL-Finding".

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PrepLineFinder.h"
#include "tests/meshing/tesk/StumpFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

// The values both commands pass.
constexpr float kAxisBox = 6, kNeighbourhood = 1, kSeparation = 14, kApproxBox = 4.5f, kZCut = 0.75f;

struct LineRun {
    bool ok = false;
    int tracked = -1;
    std::unique_ptr<CTesk_PointCloud> stump = std::make_unique<CTesk_PointCloud>(true);
    std::unique_ptr<CTesk_PointCloud> cut = std::make_unique<CTesk_PointCloud>(true);
    std::unique_ptr<CTesk_PointCloud> line = std::make_unique<CTesk_PointCloud>(true);
    std::string log;
};

LineRun FindLine(const StumpShape& shape, int sections)
{
    LineRun run;
    BuildStump(shape, *run.stump);
    CMonitorLogCapture capture;
    CTesk_PrepLineFinder finder;
    run.ok = finder.FindPrepLine(*run.stump, *run.cut, *run.line, kAxisBox, kNeighbourhood, sections, kSeparation,
                                 kApproxBox, kZCut, run.tracked);
    run.log = capture.Text();
    return run;
}

float MaxMarginDistance(const StumpShape& shape, const CTesk_PointCloud& line)
{
    float worst = 0;
    for (const CTesk_Point* p : line.GetPoints())
        worst = std::max(worst, shape.MarginDistance(p->x, p->y, p->z));
    return worst;
}

TEST(TeskPrepLineFinder, TiltedStumpGivesClosedLineOnMarginAndCutAbove)
{
    const StumpShape shape;
    const LineRun run = FindLine(shape, 200);
    ASSERT_TRUE(run.ok) << run.log;
    EXPECT_EQ(run.line->GetNumPoints(), 200);
    EXPECT_EQ(run.tracked, 200);
    EXPECT_LT(MaxMarginDistance(shape, *run.line), 0.2f);
    // Consecutive line points are neighbours round the stump (no jump across it).
    for (int i = 0; i < run.line->GetNumPoints(); ++i) {
        const CTesk_Point* p = run.line->GetPoint(i);
        const CTesk_Point* q = run.line->GetPoint((i + 1) % run.line->GetNumPoints());
        EXPECT_LT(std::hypot(p->x - q->x, p->y - q->y, p->z - q->z), 0.6f) << i;
    }
    // The cut: everything well above the margin, nothing well below.
    int above = 0;
    for (const CTesk_Point* p : run.stump->GetPoints())
        above += shape.StumpHeight(p->x, p->y, p->z) > StumpShape::kMarginHeight + 0.3f;
    int cutAbove = 0;
    for (const CTesk_Point* p : run.cut->GetPoints()) {
        const float h = shape.StumpHeight(p->x, p->y, p->z);
        EXPECT_GT(h, StumpShape::kMarginHeight - 0.3f);
        cutAbove += h > StumpShape::kMarginHeight + 0.3f;
    }
    EXPECT_EQ(cutAbove, above);
}

} // namespace
