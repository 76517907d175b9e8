// The point list's neighbour grid: building, keeping and dropping it, the queries that stand on
// it, and the average point distance estimated from nearest neighbours.
#include <cmath>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

// Defined where CQNLCloudGrid is a complete type, as delete needs its destructor.
void CQNLCloudGridDeleter::operator()(CQNLCloudGrid* grid) const
{
    delete grid;
}

// Averages nearest-neighbour distances, over all points up to 500 and over 500 evenly spaced ones
// above that. The large case may replace the current grid, so callers must fetch a grid pointer
// afterwards.
void CObjPtCloud::CalcAvgPointDistance()
{
    const int n = GetNumPoints();
    if (n < 2) {
        m_fAvgPointDistance = -1.0f;
        return;
    }
    const float dx = m_Box[1] - m_Box[0], dy = m_Box[3] - m_Box[2], dz = m_Box[5] - m_Box[4];
    // Half the box's surface area shared out among the points gives a rough spacing: a 10 x 10 x
    // 10 box with 300 points gives b = 1.
    const float b = std::sqrt((dx * dy + dy * dz + dx * dz) / static_cast<float>(n));
    // Distances this small count as coincident points.
    const float e = 1e-9f * b * b;
    float sum = 0.0f;
    int count = 0;
    if (n > 500) {
        UpdateGrid(5.0f * b);
        // For n = 1234 the step is 2 and the samples are 1, 3, up to 999; the last index stays
        // below 500 * s, hence below n.
        const int s = n / 500;
        for (int k = 0, i = s / 2; k < 500; ++k, i += s) {
            const CQNLPt* q = m_pGrid->FindNearestOtherPoint(i, 2.0f * b);
            if (!q)
                continue;
            const CQNLPt& p = m_Points[i];
            const float ex = q->x - p.x, ey = q->y - p.y, ez = q->z - p.z;
            const float d2 = ex * ex + ey * ey + ez * ez;
            if (d2 >= e) {
                sum += std::sqrt(d2);
                ++count;
            }
        }
    } else {
        // The square of 2b, the same reach as the grid search above. Here coincident points are
        // passed over in favour of the next nearest, while above such a sample is dropped.
        const float bound = 4.0f * b * b;
        for (int i = 0; i < n; ++i) {
            const CQNLPt& p = m_Points[i];
            float best = bound;
            bool found = false;
            for (int j = 0; j < n; ++j) {
                if (j == i)
                    continue;
                const CQNLPt& q = m_Points[j];
                const float ex = q.x - p.x, ey = q.y - p.y, ez = q.z - p.z;
                const float d2 = ex * ex + ey * ey + ez * ez;
                if (d2 < best && d2 > e) {
                    best = d2;
                    found = true;
                }
            }
            if (found) {
                sum += std::sqrt(best);
                ++count;
            }
        }
    }
    // With no usable neighbour at all the rough spacing stands in.
    m_fAvgPointDistance = count > 0 ? sum / static_cast<float>(count) : b;
}

void CObjPtCloud::BuildGrid(float cubeSize)
{
    m_pGrid.reset(new CQNLCloudGrid(this, cubeSize));
}

void CObjPtCloud::UpdateGrid(float cubeSize)
{
    // Only the cube size is compared, so changed points do not by themselves cause a rebuild here.
    if (!m_pGrid || std::fabs(m_pGrid->GetCubeSize() - cubeSize) > 0.001f)
        BuildGrid(cubeSize);
}

void CObjPtCloud::DeleteGrid()
{
    m_pGrid.reset();
}

void CObjPtCloud::GetGridRepresentatives(float cubeSize, std::vector<CQNLPt*>& out)
{
    UpdateGrid(cubeSize);
    m_pGrid->GetCubeRepresentatives(out);
}
