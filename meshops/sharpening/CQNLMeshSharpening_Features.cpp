// Mesh sharpening: feature-triangle detection, small feature parts, point classes and the
// smoothing of absolute feature points.
#include "meshops/sharpening/CQNLMeshSharpening.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

namespace {

// Marks a triangle as a feature when normals within a radius around it differ too much, then sorts
// the mesh points by whether they touch such triangles. CalcFeatureFaces drives this: a flood fill
// gathers each neighbourhood, two cosine tests judge it, connected parts that are too small are
// dropped, and the points are classed last. The results stay in m_vFeature, the neighbour ranges
// and each point's state, which later steps read. SmoothAbsFeaturePoints therefore has to run
// after the point states have been set.
const float* Normal(const CObjTriMesh* mesh, int t) { return &mesh->m_Triangles[static_cast<size_t>(t)].nx; }

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float SquaredDistance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::max(dx * dx + dy * dy + dz * dz, 0.0f);
}

} // namespace

// Only the three corners and the centroid are measured, so a large triangle whose edge or interior
// passes close to c can still count as far away.
float CQNLMeshSharpening::MinSquaredDistance(const float* c, const float* a, const float* b, const float* d,
                                             const float* centroid) const
{
    return std::min(std::min(SquaredDistance(c, a), SquaredDistance(c, b)),
                    std::min(SquaredDistance(c, d), SquaredDistance(c, centroid)));
}

// The flood fill of CollectRegion with the visit marks kept by marked(t) / mark(t, value), so
// that parallel workers can keep their own.
template <class Marked, class Mark>
void CollectRegionWith(const CQNLMeshSharpening& s, CObjTriMesh* mesh, int seed, float radius2,
                       const std::vector<float>& centroids, std::vector<int>& stack, std::vector<int>& region,
                       Marked marked, Mark mark)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    const float* seedNormal = Normal(mesh, seed);
    const float* seedCentre = &centroids[3 * static_cast<size_t>(seed)];
    stack.clear();
    region.clear();
    stack.push_back(seed);
    // A triangle is marked when it leaves the stack: one pushed twice stands twice in the list.
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        // Marking on removal lets a triangle waiting low in the stack be pushed again by a walk
        // that reaches it another way round. Both entries are then listed, and its normal counts
        // twice in the mean.
        mark(t, 1);
        region.push_back(t);
        for (int k = 0; k < 3; ++k) {
            const int u = edges->GetNeighbourIndex(t, k);
            if (u < 0 || marked(u))
                continue;
            const CQNLMeshTri& tu = mesh->m_Triangles[static_cast<size_t>(u)];
            // The comparison is with the seed, not with the triangle just left, so slow bending
            // adds up. A triangle facing more than 90 degrees away is left out and the fill does
            // not pass through it, which keeps the back of a thin wall out unless another route
            // qualifies.
            if (Dot(Normal(mesh, u), seedNormal) < 0.0f)
                continue;
            const float d2 = s.MinSquaredDistance(seedCentre, &mesh->m_Points[static_cast<size_t>(tu.v[0])].x,
                                                  &mesh->m_Points[static_cast<size_t>(tu.v[1])].x,
                                                  &mesh->m_Points[static_cast<size_t>(tu.v[2])].x,
                                                  &centroids[3 * static_cast<size_t>(u)]);
            // The test is strict: with radius 0 nothing is pushed and the region is the seed
            // alone, which is taken without any distance test.
            if (radius2 > d2)
                stack.push_back(u);
        }
    }
    // Only the visited marks are reset, so the next seed starts with none set at a cost that
    // follows the region's size, not the mesh's.
    for (int t : region)
        mark(t, 0);
}

// Keeps its marks in the triangles' shared flags, so no flag may be 1 on entry and two calls must
// not run on one mesh at once.
void CQNLMeshSharpening::CollectRegion(CObjTriMesh* mesh, int seed, float radius2, const std::vector<float>& centroids,
                                       std::vector<int>& stack, std::vector<int>& region)
{
    std::vector<CQNLMeshTri>& T = mesh->m_Triangles;
    CollectRegionWith(
        *this, mesh, seed, radius2, centroids, stack, region,
        [&](int t) { return T[static_cast<size_t>(t)].flag == 1; },
        [&](int t, int value) { T[static_cast<size_t>(t)].flag = value; });
}

float CQNLMeshSharpening::MinCosToMeanNormal(const CObjTriMesh* mesh, const std::vector<int>& list) const
{
    float m[3] = {0.0f, 0.0f, 0.0f};
    for (int t : list) {
        const float* n = Normal(mesh, t);
        m[0] += n[0];
        m[1] += n[1];
        m[2] += n[2];
    }
    // When Normalize reports a nonzero code the answer is 1, which CalcFeatureFaces takes as flat
    // as long as cosHalf is below 1.
    if (m_pMath->Normalize(m[0], m[1], m[2]) != 0)
        return 1.0f;
    float w = 1.0f;
    for (int t : list)
        w = std::min(w, Dot(Normal(mesh, t), m));
    return w;
}

// The cost grows with the square of the list length, which is why the caller tries the cheaper
// mean test first.
float CQNLMeshSharpening::MinPairwiseCos(const CObjTriMesh* mesh, const std::vector<int>& list) const
{
    float w = 1.0f;
    if (list.size() < 2)
        return w;
    for (size_t i = 0; i < list.size(); ++i) {
        const float* a = Normal(mesh, list[i]);
        for (size_t j = i; j < list.size(); ++j)
            w = std::min(w, Dot(a, Normal(mesh, list[j])));
    }
    return w;
}

// The flags stay at 1 afterwards, so a part is returned once, from its lowest-numbered triangle
// when the caller counts upwards; later calls inside it give an empty list.
void CQNLMeshSharpening::CollectFeatureComponent(CObjTriMesh* mesh, int i, std::vector<int>& stack,
                                                 std::vector<int>& component)
{
    std::vector<CQNLMeshTri>& T = mesh->m_Triangles;
    component.clear();
    if (!m_vFeature[static_cast<size_t>(i)] || T[static_cast<size_t>(i)].flag == 1)
        return;
    const CQNLMeshEdges* edges = mesh->GetEdges();
    stack.clear();
    stack.push_back(i);
    while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        T[static_cast<size_t>(t)].flag = 1;
        component.push_back(t);
        for (int k = 0; k < 3; ++k) {
            const int u = edges->GetNeighbourIndex(t, k);
            if (u >= 0 && m_vFeature[static_cast<size_t>(u)] && T[static_cast<size_t>(u)].flag != 1)
                stack.push_back(u);
        }
    }
}

int CQNLMeshSharpening::CalcFeatureFaces(CObjTriMesh* mesh, float radius, float angle, int minSize)
{
    const int timer = m_pMonitor->StartTimer();
    Status("Calculating feature faces...");
    const int T = mesh->GetNumTriangles();
    const int P = mesh->GetNumPoints();
    m_vFeature.assign(static_cast<size_t>(T), 0);
    m_vNbStart.assign(static_cast<size_t>(T), 0);
    m_vNbEnd.assign(static_cast<size_t>(T), 0);
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
    // CollectFeatureComponent reads flag 1 as already visited, so old values would hide whole
    // parts.
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    const float cosA = std::cos(angle);
    // Normals within half the angle of their mean are at most the full angle apart, so the
    // pairwise test can be skipped. For 60 degrees the limits are 0.866 and 0.5: two equal groups
    // meeting at 90 degrees lie 45 degrees from their mean (0.707) and have a pairwise cosine of
    // 0, so the triangle is a feature.
    const float cosHalf = std::cos(angle * 0.5f);
    const float radius2 = radius * radius;

    std::vector<float> centroids(3 * static_cast<size_t>(T));
    for (int t = 0; t < T; ++t)
        mesh->GetTriangleCenter(t, &centroids[3 * static_cast<size_t>(t)]);
    // The edge tables must be current before the workers start, since they all read neighbours
    // from them.
    mesh->UpdateEdges();

    // Each thread classifies a block of triangles with visit marks of its own; the blocks'
    // neighbourhood lists are joined in triangle order, so nothing depends on the thread count.
    BuildNeighbourLists(T, [&](int from, int to, std::vector<int>& list, bool first) {
        std::vector<unsigned char> marks(static_cast<size_t>(T), 0);
        std::vector<int> stack, region;
        for (int i = from; i < to; ++i) {
            // Only one worker reports, and its share of its own block stands for the whole.
            if (first)
                Progress(static_cast<int>(static_cast<double>(i - from) / std::max(1, to - from) * 1000.0));
            CollectRegionWith(
                *this, mesh, i, radius2, centroids, stack, region,
                [&](int t) { return marks[static_cast<size_t>(t)] == 1; },
                [&](int t, int value) { marks[static_cast<size_t>(t)] = static_cast<unsigned char>(value); });
            // Start and end are positions in this block's list, whereas the filters use them on
            // the joined m_vNeighbours.
            m_vNbStart[static_cast<size_t>(i)] = static_cast<int>(list.size());
            // All normals within half the angle of their mean: no feature. Otherwise a feature
            // when two of them differ by more than the angle.
            if (MinCosToMeanNormal(mesh, region) <= cosHalf && MinPairwiseCos(mesh, region) < cosA) {
                m_vFeature[static_cast<size_t>(i)] = 1;
                list.insert(list.end(), region.begin(), region.end());
            }
            // For a triangle that is no feature nothing was added, so its range is empty.
            m_vNbEnd[static_cast<size_t>(i)] = static_cast<int>(list.size());
        }
    });

    std::vector<int> stack;
    int parts = 0, dropped = 0;
    std::vector<int> component;
    for (int i = 0; i < T; ++i) {
        CollectFeatureComponent(mesh, i, stack, component);
        // With minSize 10 a part of 9 is dropped and one of 10 stays. An empty component also gets
        // past this test when minSize is positive, hence the check before counting.
        if (static_cast<int>(component.size()) >= minSize)
            continue;
        for (int t : component)
            m_vFeature[static_cast<size_t>(t)] = 0;
        if (!component.empty()) {
            ++parts;
            dropped += static_cast<int>(component.size());
        }
    }
    m_pMonitor->LogFormat("Deleted %d parts having less than %d tris, totally deleted: %d tris\n", parts, minSize,
                          dropped);

    // Points are classed only now, so that dropped parts leave no states behind.
    int features = 0;
    for (int t = 0; t < T; ++t) {
        if (!m_vFeature[static_cast<size_t>(t)])
            continue;
        ++features;
        for (int k = 0; k < 3; ++k)
            mesh->m_Points[static_cast<size_t>(mesh->m_Triangles[static_cast<size_t>(t)].v[k])].state = 2;
    }
    // A feature point with a non-feature triangle around it lies on the rim of its region.
    const CQNLMeshEdges* edges = mesh->GetEdges();
    int absolute = 0;
    for (int v = 0; v < P; ++v) {
        CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
        if (p.state == 0)
            continue;
        const int* around = nullptr;
        const int count = edges->GetVertexTriangleIndices(v, around);
        // The loop ends at the first non-feature triangle, as the state is then 1. A point on an
        // open border keeps 2 if all its triangles are features.
        for (int k = 0; k < count && p.state == 2; ++k)
            if (!m_vFeature[static_cast<size_t>(around[k])])
                p.state = 1;
        absolute += p.state == 2;
    }
    m_pMonitor->LogFormat("%d/%d absolute feature points, %d/%d feature triangles\n", absolute, P, features, T);
    Progress(0);
    m_pMonitor->LogElapsed(timer, "Feature faces");
    return 0;
}

int CQNLMeshSharpening::SmoothAbsFeaturePoints(CObjTriMesh* mesh)
{
    const int timer = m_pMonitor->StartTimer();
    // These pointers lead into m_Points and hold only while that vector is not reallocated.
    std::vector<CQNLPt*> points;
    for (CQNLPt& p : mesh->m_Points)
        if (p.state == 2)
            points.push_back(&p);
    // An empty list moves nothing: the mesh is left as it is.
    if (!points.empty())
        CQNLSmoother().SmoothMeshOnSurface(mesh, mesh, 10, &points);
    m_pMonitor->LogElapsed(timer, "Smoothing abs feature points");
    return 0;
}
