// The cloud filter chain of the scan processing: outlier removal, space sampling (in spheres or
// in cylinders along the normals), neighbourhood smoothing (the same two forms) and the final
// locally optimal projection.

#include <cmath>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/CQNLScanProcessing.h"
#include "scanmodules/QnlCylinderClaims.h"

namespace {
// The cloud's neighbour grid with cube size three average point distances, its box made
// current first when the grid is (re)built.
void PrepareNeighbourGrid(CObjPtCloud* cloud)
{
    // The cube size follows the cloud's own spacing: an average point distance of 0.1 mm gives
    // cubes of 0.3 mm. A grid whose cube size lies within 0.001 of that counts as current, so its
    // box is not recomputed here.
    const float cube = 3.0f * cloud->GetAvgPointDistance();
    if (!cloud->GetGrid() || std::fabs(cloud->GetGrid()->GetCubeSize() - cube) > 0.001f)
        cloud->CalcBoundingBox();
    cloud->UpdateGrid(cube);
}
} // namespace

// Runs up to four optional stages over two buffers, the local work copy and the caller's result,
// so the input cloud stays untouched. The order is fixed: outliers go before the sampling can
// average them in, and the smoothing then works on the thinned points.
int CQNLScanProcessing::FilterCloud(CObjPtCloud* cloud, float growRadius, int minPoints, float spaceRadius,
                                    float spaceCylinder, float smoothRadius, float smoothCylinder, int iterations,
                                    float maxDeviation, float medianRadius, CObjPtCloud* result)
{
    // 0.5 is the cosine of 60 degrees. A cloud without normals gets -1, which any pair of
    // directions satisfies, so the normal test then excludes nothing.
    const float minDot = cloud->m_bHasNormals ? 0.5f : -1.0f;
    CObjPtCloud work;
    work = *cloud;
    CObjPtCloud* current = &work;
    CObjPtCloud* spare = result;
    // Every filter that runs writes the spare from the current cloud; then they swap roles.
    auto stage = [&](auto&& filter) {
        spare->Clear();
        spare->m_bHasNormals = current->m_bHasNormals;
        const int code = filter(current, spare);
        spare->CalcBoundingBox();
        // After the swap current names the newest output, even when the filter returned an error
        // code. The callers below therefore look at the code before they go on.
        std::swap(current, spare);
        return code;
    };
    CQNLPtCloudFunc func;
    if (growRadius > 0.0f)
        stage([&](CObjPtCloud* in, CObjPtCloud* out) {
            func.RemoveOutliers(in, out, growRadius, minPoints);
            return 0;
        });
    if (spaceRadius > 0.0f)
        stage([&](CObjPtCloud* in, CObjPtCloud* out) {
            if (spaceCylinder <= 0.0f)
                func.SpaceSampleWithNormals(in, out, spaceRadius, 0, minDot);
            else
                CylinderSpaceSample(in, out, spaceRadius, spaceCylinder, 1);
            return 0;
        });
    // The stage runs only for at least one iteration, as the left operand is tested first. Only a
    // stop by ESC ends the chain here; result may then hold a half smoothed cloud.
    if (iterations >= 1 && stage([&](CObjPtCloud* in, CObjPtCloud* out) {
            return smoothCylinder <= 0.0f
                ? SmoothCloud(in, smoothRadius, iterations, maxDeviation, minDot, out)
                : SmoothCloudInCylinder(in, smoothRadius, smoothCylinder, iterations, maxDeviation, minDot, out);
        }) == kQnlStopped)
        return kQnlStopped;
    // The two radii passed on are the median radius and four times that, for example 0.1 and 0.4
    // mm.
    if (medianRadius > 0.0f
        && stage([&](CObjPtCloud* in, CObjPtCloud* out) {
               return func.LopFilter(in, medianRadius, 4.0f * medianRadius, 0.3f, 10, out);
           }) != 0) {
        m_pMonitor->Log("LOP failed!\n");
        return -1;
    }
    // An odd number of stages ends in result, an even number in work. With outlier removal and
    // sampling alone the data goes work, result, work and must be copied back; with no stage at
    // all this copy delivers the unchanged cloud.
    if (current != result)
        *result = *current;
    result->CalcBoundingBox();
    return 0;
}

void CQNLScanProcessing::CylinderSpaceSample(CObjPtCloud* cloud, CObjPtCloud* result, float radius,
                                             float cylinderLength, int average)
{
    PrepareNeighbourGrid(cloud);
    const CQNLCloudGrid* grid = cloud->GetGrid();
    std::vector<CQNLPt*> inside;
    // The first callback gathers the cylinder of point i and builds its record, the second appends
    // a finished record to result. The indices filled by the grid query tell the claiming which
    // points the cylinder covers.
    const int error = QnlClaimCylinders(
        cloud->GetNumPoints(), m_nThreads,
        [&](int i, std::vector<int>& indices, CQNLPt& record) {
            // One buffer per thread, kept between calls to save allocations; it has to be emptied
            // before each query because the previous cylinder's points are still in it.
            thread_local std::vector<CQNLPt*> points;
            points.clear();
            const CQNLPt& p = cloud->m_Points[static_cast<size_t>(i)];
            grid->GetPointsInCylinderIndexed(p, indices, points, radius, cylinderLength, 0.5f);
            // Without averaging the seed point is passed on whole, so it keeps its colour and
            // state, which an averaged record loses.
            if (average != 1) {
                record = p;
                return true;
            }
            return AveragePoints(points, record) == 0;
        },
        [&](const CQNLPt& record) { result->AddPoint(record); });
    if (error != 0)
        return;
    result->CalcBoundingBox();
    result->m_bHasNormals = true;
}

// Neighbour lists are collected once from the unmoved points and reused in all iterations, so the
// neighbourhoods do not change while the points move. The collect callback must return pointers
// into result's own point vector, because they are turned into indices by subtracting its start;
// that vector must not grow or shrink in here.
template <class Collect>
int CQNLScanProcessing::SmoothWithNeighbours(CObjPtCloud* cloud, int iterations, float maxDeviation,
                                             bool alongNormal, CObjPtCloud* result, Collect&& collect)
{
    *result = *cloud;
    PrepareNeighbourGrid(result);
    const size_t n = result->m_Points.size();
    std::vector<CQNLPt>& q = result->m_Points;
    const CQNLPt* base = q.data();
    // Neighbours of point i: flat[first[i] .. first[i + 1]), indices into the result.
    std::vector<size_t> first(n + 1, 0);
    std::vector<int> flat;
    std::vector<CQNLPt*> found;
    for (size_t i = 0; i < n; ++i) {
        found.clear();
        collect(q[i], found);
        first[i] = flat.size();
        for (const CQNLPt* p : found)
            flat.push_back(static_cast<int>(p - base));
    }
    // The closing entry lets count and the loops read first[i + 1] for the last point too.
    // Neighbour counts of 2, 0 and 3 give first = 0, 2, 2, 5.
    first[n] = flat.size();
    // The unsmoothed records are needed three times later: as projection lines, as centres of the
    // deviation limit and as source of the averaged normals and states.
    const std::vector<CQNLPt> input = q;
    auto count = [&](size_t i) { return first[i + 1] - first[i]; };

    // Per point, m holds the mean of its neighbours and b the step from the point to that mean.
    // Both are filled for the whole cloud before any point moves, so the outcome does not depend
    // on the point order.
    std::vector<float> m(3 * n), b(3 * n);
    CQNLProgressSteps steps;
    for (int it = 0; it < iterations; ++it) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration.
        if (it > 0 && steps.Stopped(it, iterations))
            return kQnlStopped;
        for (size_t i = 0; i < n; ++i) {
            double s[3] = {0, 0, 0};
            for (size_t k = first[i]; k < first[i + 1]; ++k) {
                const CQNLPt& p = q[static_cast<size_t>(flat[k])];
                s[0] += p.x, s[1] += p.y, s[2] += p.z;
            }
            const double c = count(i) > 0 ? static_cast<double>(count(i)) : 1.0;
            const float own[3] = {q[i].x, q[i].y, q[i].z};
            for (int a = 0; a < 3; ++a) {
                // A point without neighbours takes its own position as mean, so its b is zero and
                // adds no correction to the points that list it.
                m[3 * i + a] = count(i) > 0 ? static_cast<float>(s[a] / c) : own[a];
                b[3 * i + a] = m[3 * i + a] - own[a];
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (count(i) == 0)
                continue;
            double s[3] = {0, 0, 0};
            for (size_t k = first[i]; k < first[i + 1]; ++k)
                for (int a = 0; a < 3; ++a)
                    s[a] += b[3 * static_cast<size_t>(flat[k]) + a];
            const double c = static_cast<double>(count(i));
            float moved[3];
            // The mean step of the neighbours is taken back, which counters the shrinking of plain
            // averaging. In one coordinate, a mean of 0.4 and an average neighbour step of -0.1
            // give 0.5.
            for (int a = 0; a < 3; ++a)
                moved[a] = m[3 * i + a] - static_cast<float>(s[a] / c);
            // The line runs through the input position along the input normal, so sideways drift
            // is removed in each iteration and cannot add up.
            if (alongNormal) {
                const float o[3] = {input[i].x, input[i].y, input[i].z};
                const float d[3] = {input[i].nx, input[i].ny, input[i].nz};
                float t = 0;
                m_pMath->ProjectPointOnLine(moved, o, d, &t, moved);
            }
            q[i].x = moved[0], q[i].y = moved[1], q[i].z = moved[2];
        }
    }
    // The limit applies to the total movement after the last iteration, not to single steps. A
    // point moved by 0.4 with a limit of 0.1 gets k = 0.25 and ends 0.1 from its input; a limit of
    // 0 puts it back, a negative one switches the step off.
    if (maxDeviation >= 0.0f)
        for (size_t i = 0; i < n; ++i) {
            const float d[3] = {q[i].x - input[i].x, q[i].y - input[i].y, q[i].z - input[i].z};
            const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (len2 <= maxDeviation * maxDeviation)
                continue;
            const float k = maxDeviation / std::sqrt(len2);
            q[i].x = input[i].x + k * d[0], q[i].y = input[i].y + k * d[1], q[i].z = input[i].z + k * d[2];
        }
    // Normals and states become the neighbourhood means of the input records.
    for (size_t i = 0; i < n; ++i) {
        if (count(i) == 0)
            continue;
        // The sums read input, not q, so normals already replaced in this loop do not feed into
        // later ones.
        float nrm[3] = {0, 0, 0};
        long long states = 0;
        for (size_t k = first[i]; k < first[i + 1]; ++k) {
            const CQNLPt& p = input[static_cast<size_t>(flat[k])];
            nrm[0] += p.nx, nrm[1] += p.ny, nrm[2] += p.nz;
            states += p.state;
        }
        m_pMath->Normalize(nrm[0], nrm[1], nrm[2]);
        q[i].nx = nrm[0], q[i].ny = nrm[1], q[i].nz = nrm[2];
        // The integer division drops the fraction: states 1, 2 and 2 give 5 / 3 = 1.
        q[i].state = static_cast<int>(states / static_cast<long long>(count(i)));
    }
    result->CalcBoundingBox();
    // The spacing and the grid belong to the unmoved points and must not outlive the smoothing.
    result->m_fAvgPointDistance = -1.0f;
    result->DeleteGrid();
    return 0;
}

int CQNLScanProcessing::SmoothCloud(CObjPtCloud* cloud, float radius, int iterations, float maxDeviation,
                                    float minDot, CObjPtCloud* result)
{
    return SmoothWithNeighbours(cloud, iterations, maxDeviation, false, result,
                                [&](const CQNLPt& p, std::vector<CQNLPt*>& out) {
                                    // The query goes to result's grid, not the input cloud's,
                                    // since the shared routine needs pointers into result.
                                    result->GetGrid()->GetPointsInRadiusWithNormal(p.x, p.y, p.z, p.nx, p.ny, p.nz,
                                                                                   out, radius, minDot);
                                });
}

int CQNLScanProcessing::SmoothCloudInCylinder(CObjPtCloud* cloud, float radius, float cylinderLength, int iterations,
                                              float maxDeviation, float minDot, CObjPtCloud* result)
{
    return SmoothWithNeighbours(cloud, iterations, maxDeviation, true, result,
                                [&](const CQNLPt& p, std::vector<CQNLPt*>& out) {
                                    const float centre[3] = {p.x, p.y, p.z}, axis[3] = {p.nx, p.ny, p.nz};
                                    result->GetGrid()->GetPointsInCylinder(centre, axis, out, radius, cylinderLength,
                                                                           minDot);
                                });
}
