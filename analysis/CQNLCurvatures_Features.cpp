// Feature points of a mesh from its section curvatures (random samples kept where a section is
// sharply convex or concave, thinned, then moved onto the corner of their sharpest section), and
// the vertex heights shown by the value display.

#include <algorithm>
#include <cmath>

#include "analysis/CQNLCurvatures.h"
#include "analysis/CurvatureServices.h"
#include "core/services/CQNLMonitor.h"
#include "core/model/CQNLPt.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Left squared because the callers only compare distances.
float SquaredDistance(const CQNLPt& p, const float* q)
{
    const float d[3] = {p.x - q[0], p.y - q[1], p.z - q[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Thins the candidates to the spacing; the kept points' states (their vertex indices) are
// appended to indices and replaced by the flag.
void ThinCandidates(CObjPtCloud& candidates, float spacing, int flag, CObjPtCloud& kept, std::vector<int>& indices)
{
    candidates.CalcBoundingBox();
    if (!candidates.m_Points.empty()) {
        CQNLPtCloudFunc cloudFunc;
        cloudFunc.SpaceSample(&candidates, &kept, spacing, 0, 0);
    }
    // Runs over everything in kept, so kept must be empty on entry: points of an earlier call
    // would have their flag taken for a vertex index. Indices are appended in the order of the
    // kept points.
    for (CQNLPt& p : kept.m_Points) {
        indices.push_back(p.state);
        p.state = flag;
    }
}

} // namespace

void CQNLCurvatures::SampleMesh(CObjTriMesh* mesh, CObjPtCloud* samples, float factor)
{
    samples->m_Points.clear();
    // The samples come back with the flag of their triangle as state, so the flags have to be the
    // triangle indices before sampling.
    for (size_t t = 0; t < mesh->m_Triangles.size(); ++t)
        mesh->m_Triangles[t].flag = static_cast<int>(t);
    CQNLMeshFunc meshFunc;
    // The product is truncated: 19 vertices at factor 0.05 ask for 0 samples, 50 vertices for 2.
    meshFunc.RandomSampleMesh(mesh, samples, static_cast<int>(static_cast<float>(mesh->GetNumPoints()) * factor));
    for (CQNLPt& p : samples->m_Points) {
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(p.state)];
        const float q[3] = {p.x, p.y, p.z};
        int best = tri.v[0];
        float bestDist = SquaredDistance(mesh->m_Points[static_cast<size_t>(tri.v[0])], q);
        for (int c = 1; c < 3; ++c) {
            const float d = SquaredDistance(mesh->m_Points[static_cast<size_t>(tri.v[c])], q);
            if (d < bestDist) {
                bestDist = d;
                best = tri.v[c];
            }
        }
        // From here on the state is a vertex index and no longer a triangle index.
        p.state = best;
    }
}

// Runs in two stages: a coarse test with 4 sections at the sampled vertices, then a refinement
// with 72 sections of the candidates left after thinning. The vertex index travels in the points'
// state until thinning moves it to the indices list.
int CQNLCurvatures::CalcFeaturePoints(CObjTriMesh* mesh, float spacing, float convexThreshold, float concaveThreshold,
                                      CObjPtCloud* result, std::vector<float>& crossDirections,
                                      std::vector<float>& lineDirections, std::vector<float>& curvatures)
{
    // Without triangles there is nothing to sample or cut: a failure the callers can tell.
    if (mesh->GetNumTriangles() == 0)
        return -1;
    const QnlCurv::WaitCursor wait;
    QnlCurv::Status("Calculating feature points...");
    mesh->UpdateEdges();
    int timer = m_pMonitor->StartTimer();

    CObjPtCloud samples;
    SampleMesh(mesh, &samples, 0.05f);
    const int sampleCount = samples.GetNumPoints();
    const int vertexCount = mesh->GetNumPoints();
    m_pMonitor->LogFormat("Sampling: %d/%d = %3.1f%%, %.2f sec\n", sampleCount, vertexCount,
                          vertexCount > 0 ? static_cast<float>(sampleCount) * 100.0f / static_cast<float>(vertexCount)
                                          : 0.0f,
                          m_pMonitor->GetElapsed(timer));

    timer = m_pMonitor->StartTimer();
    CObjPtCloud convex, concave;
    for (int k = 0; k < sampleCount; ++k) {
        // Progress runs from 0 to 999; the product is formed in 64 bits because k * 1000 would
        // overflow an int above about 2.1 million samples.
        QnlCurv::Progress(static_cast<int>(static_cast<long long>(k) * 1000 / sampleCount));
        const int v = samples.m_Points[static_cast<size_t>(k)].state;
        CSliceCurvature record;
        int valid = 0;
        if (CalcVertexSliceCurvature(mesh, v, 4, 0.8f, record, valid) != 0 || valid != 4)
            continue;
        // The copy's state is the only link back to the vertex. Several samples can share a
        // nearest vertex, so the same vertex may be added more than once before thinning.
        CQNLPt copy = mesh->m_Points[static_cast<size_t>(v)];
        copy.state = v;
        // The two tests are independent, so a saddle can enter both clouds: with thresholds 1 and
        // -1, sections reaching 2 and -3 pass both.
        if (record.highestPositive > convexThreshold)
            convex.AddPoint(copy);
        if (concaveThreshold > record.lowestNonPositive)
            concave.AddPoint(copy);
    }
    QnlCurv::Progress(0);

    CObjPtCloud combined, concaveKept;
    std::vector<int> indices;
    ThinCandidates(convex, spacing, 1, combined, indices);
    m_pMonitor->LogFormat("Convex Points 1: %d of %d\n", combined.GetNumPoints(), convex.GetNumPoints());
    // Concave points need their own cloud because the flag is written to every kept point. They
    // are appended to combined after the convex ones, the same order as in indices, so entry k of
    // both belongs together. Since the kinds are thinned separately, a convex and a concave point
    // may lie closer than the spacing.
    ThinCandidates(concave, spacing, 0, concaveKept, indices);
    m_pMonitor->LogFormat("Concave Points 2: %d of %d\n", concaveKept.GetNumPoints(), concave.GetNumPoints());
    for (const CQNLPt& p : concaveKept.m_Points)
        combined.AddPoint(p);
    m_pMonitor->LogElapsed(timer, "Calculating curvatures");

    timer = m_pMonitor->StartTimer();
    // PreciseFeaturePoint fails for every candidate when the mesh has no grid.
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    QnlCurv::Status("Precising feature points...");
    const int count = combined.GetNumPoints();
    crossDirections.reserve(crossDirections.size() + 3 * static_cast<size_t>(count));
    lineDirections.reserve(lineDirections.size() + 3 * static_cast<size_t>(count));
    curvatures.reserve(curvatures.size() + static_cast<size_t>(count));
    const int before = result->GetNumPoints();
    for (int k = 0; k < count; ++k) {
        // Works on a copy, since a failed refinement may already have overwritten position and
        // normal.
        CQNLPt p = combined.m_Points[static_cast<size_t>(k)];
        float cross[3], line[3], curvature = 0.0f;
        if (PreciseFeaturePoint(mesh, p, indices[static_cast<size_t>(k)], 72, 0.8f, cross, line, curvature) != 0)
            continue;
        // The point and its directions and curvature are appended only together, which keeps the
        // four outputs aligned.
        result->AddPoint(p);
        crossDirections.insert(crossDirections.end(), cross, cross + 3);
        lineDirections.insert(lineDirections.end(), line, line + 3);
        curvatures.push_back(curvature);
    }
    m_pMonitor->LogFormat("Precised curvature points: %d of %d\n", result->GetNumPoints() - before, count);
    result->CalcBoundingBox();
    QnlCurv::Status("Ready");
    m_pMonitor->LogElapsed(timer, "Precising");
    return 0;
}

// Finds the corner in the section's local plane as the intersection of two profile segments, then
// carries it into mesh coordinates with the frame F and start point s. The point and the other
// outputs are written before the last checks, so after -1 their contents must not be used.
int CQNLCurvatures::PreciseFeaturePoint(CObjTriMesh* mesh, CQNLPt& point, int vertex, int sections, float length,
                                        float* crossDirection, float* lineDirection, float& curvature)
{
    CSliceCurvature record;
    int valid = 0;
    CObjPtCloud profile;
    float F[9], s[3];
    if (CalcVertexSliceCurvature(mesh, vertex, sections, length, record, valid, &profile, F, s) != 0)
        return -1;
    // Directions of the profile's segments in its (y, z) plane.
    const std::vector<CQNLPt>& p = profile.m_Points;
    // Two segments are the least that can form a corner.
    if (p.size() < 3)
        return -1;
    const size_t n = p.size() - 1;
    std::vector<float> t(2 * n);
    for (size_t i = 0; i < n; ++i) {
        float d[3] = {0.0f, p[i + 1].y - p[i].y, p[i + 1].z - p[i].z};
        m_pMath->Normalize(d[0], d[1], d[2]);
        t[2 * i] = d[1];
        t[2 * i + 1] = d[2];
    }
    // The two flanks of the corner: the pair turning most sharply.
    float bestAngle = 2.0f * static_cast<float>(M_PI);
    size_t fi = 0, fj = 1;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // One direction points back along segment i, the other forward along segment j, so the
            // angle is the opening of the corner: a straight run gives 180 degrees, directions (1,
            // 0) and (0, -1) give 90. The smallest opening is the sharpest corner.
            const float a[3] = {0.0f, -t[2 * i], -t[2 * i + 1]};
            const float b[3] = {0.0f, t[2 * j], t[2 * j + 1]};
            const float angle = m_pMath->AngleBetween(a, b);
            if (angle < bestAngle) {
                bestAngle = angle;
                fi = i;
                fj = j;
            }
        }
    const float P[2] = {p[fi].y, p[fi].z}, d[2] = {t[2 * fi], t[2 * fi + 1]};
    const float Q[2] = {p[fj].y, p[fj].z}, e[2] = {-t[2 * fj], -t[2 * fj + 1]};
    float corner[2];
    // The flanks are extended as full lines, so on a rounded edge the corner lies off the profile;
    // the ray further down brings it back.
    m_pMath->IntersectLines2D(P, d, Q, e, corner);
    // The bisector points away from the opening: (1, 0) and (0, -1) give (0.5, 0.5), outwards from
    // a ridge. In a hollow it points into the material instead. In both cases the opposite
    // direction leads from the corner back to the rounded surface.
    float b[2] = {(t[2 * fi] - t[2 * fj]) / 2.0f, (t[2 * fi + 1] - t[2 * fj + 1]) / 2.0f};
    const float len = std::sqrt(b[0] * b[0] + b[1] * b[1]);
    if (len > 0.0f) {
        b[0] /= len;
        b[1] /= len;
    }
    const float local[3] = {0.0f, corner[0], corner[1]}, localNormal[3] = {0.0f, b[0], b[1]};
    // Directions are transformed with a zero origin so that they are only rotated, not shifted by
    // s.
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float position[3], normal[3];
    m_pMath->TransformPoint(local, position, F, s);
    m_pMath->TransformPoint(localNormal, normal, F, zero);
    point.x = position[0];
    point.y = position[1];
    point.z = position[2];
    point.nx = normal[0];
    point.ny = normal[1];
    point.nz = normal[2];
    // The cross direction is the bisector turned by 90 degrees within the section plane; the line
    // direction is that plane's normal and so runs along the edge.
    const float cross[3] = {0.0f, -b[1], b[0]}, line[3] = {1.0f, 0.0f, 0.0f};
    m_pMath->TransformPoint(cross, crossDirection, F, zero);
    m_pMath->TransformPoint(line, lineDirection, F, zero);
    // The mean over the vertex's sections, not the value of the sharpest one.
    curvature = record.mean;

    // Back onto the surface along the negative normal, at most half a section away.
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    // A length of 0 means both flanks have the same direction, which leaves no bisector to follow.
    if (!grid || len == 0.0f)
        return -1;
    const float down[3] = {-normal[0], -normal[1], -normal[2]};
    int triangle = -1;
    float hit[3];
    const float distance = grid->FirstHitOnRay(position, down, triangle, hit);
    // The index stays -1 when nothing is hit. With a length of 0.8, a hit farther than 0.4 is
    // rejected.
    if (triangle < 0 || distance > length / 2.0f)
        return -1;
    // Only the position moves; the normal remains the corner's bisector rather than that of the
    // triangle hit.
    point.x = hit[0];
    point.y = hit[1];
    point.z = hit[2];
    return 0;
}

int CQNLCurvatures::CalcHeightValues(CObjTriMesh* mesh, std::vector<float>& values, float scale)
{
    const int n = mesh->GetNumPoints();
    // The values are left as they were.
    if (n == 0)
        return -1;
    float zMin = mesh->m_Points[0].z, zMax = zMin;
    for (const CQNLPt& p : mesh->m_Points) {
        zMin = std::min(zMin, p.z);
        zMax = std::max(zMax, p.z);
    }
    values.resize(static_cast<size_t>(n));
    // A flat mesh has no height range: every value is 0.
    const float range = zMax - zMin;
    // Heights from 2 to 6 with scale 100 put a vertex at height 3 at 25; the test on the range
    // also avoids dividing by 0.
    for (int i = 0; i < n; ++i)
        values[static_cast<size_t>(i)] = range > 0.0f ? (mesh->m_Points[static_cast<size_t>(i)].z - zMin) * scale / range : 0.0f;
    return 0;
}
