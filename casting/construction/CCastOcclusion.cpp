#include "casting/construction/CCastOcclusion.h"

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

namespace {

// The antagonist's search grid, built when it has none, and its lowest z.
const CQNLMeshGrid* PrepareAntagonist(CObjTriMesh& antagonist, float& lowest)
{
    if (!antagonist.GetMeshGrid()) {
        antagonist.CalcBoundingBox();
        antagonist.UpdateMeshGrid(antagonist.GetAverageEdgeLength());
    }
    float box[6];
    antagonist.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    lowest = box[4];
    return antagonist.GetMeshGrid();
}

// The distance along (0, 0, -1) from the point to the antagonist when the straight ray and both
// tilted rays reach it; false when one misses.
bool MeasureDown(const CQNLMeshGrid& grid, const CQNLPt& p, float& down)
{
    static const float kRays[3][3] = {{0, 0, -1}, {0, 0.4472136f, -0.8944272f}, {0.4472136f, 0, -0.8944272f}};
    const float origin[3] = {p.x, p.y, p.z};
    for (int r = 0; r < 3; ++r) {
        int triangle = -1;
        float hit[3];
        const float d = grid.FirstHitOnRay(origin, kRays[r], triangle, hit);
        if (triangle < 0)
            return false;
        if (r == 0)
            down = d;
    }
    return true;
}

} // namespace

void CCastOcclusion::ComputeDistances(CObjTriMesh& element, CObjTriMesh& antagonist)
{
    float lowest = 0;
    const CQNLMeshGrid* grid = PrepareAntagonist(antagonist, lowest);
    const int n = element.GetNumPoints();
    grid->PrepareRaysFor(3 * static_cast<int64_t>(n));
#pragma omp parallel for schedule(static) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = element.m_Points[static_cast<size_t>(i)];
        p.state = 0;
        if (p.z < lowest)
            continue;
        float down = 0;
        p.state = MeasureDown(*grid, p, down) ? static_cast<int>(down * 1000.0f) : kNoDistance;
    }
}

void CCastOcclusion::ComputeDistanceValues(CObjTriMesh& element, CObjTriMesh& antagonist)
{
    float lowest = 0;
    const CQNLMeshGrid* grid = PrepareAntagonist(antagonist, lowest);
    const int n = element.GetNumPoints();
    element.m_VertexValues.resize(static_cast<size_t>(n), 0.0f);
    grid->PrepareRaysFor(3 * static_cast<int64_t>(n));
#pragma omp parallel for schedule(static) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = element.m_Points[static_cast<size_t>(i)];
        float down = 0;
        element.m_VertexValues[static_cast<size_t>(i)] = p.z >= lowest && MeasureDown(*grid, p, down) ? down : 0.0f;
    }
    element.InvalidateDisplayList();
}

float CCastOcclusion::TriangleValue(const CObjTriMesh& element, int triangle)
{
    if (triangle < 0 || triangle >= element.GetNumTriangles())
        return -1;
    const CQNLMeshTri& t = element.m_Triangles[static_cast<size_t>(triangle)];
    double sum = 0;
    for (int v : t.v)
        sum += static_cast<size_t>(v) < element.m_VertexValues.size() ? element.m_VertexValues[static_cast<size_t>(v)] : 0.0f;
    return static_cast<float>(sum / 3.0);
}

float CCastOcclusion::TriangleDistance(const CObjTriMesh& element, int triangle)
{
    if (triangle < 0 || triangle >= element.GetNumTriangles())
        return -1;
    const CQNLMeshTri& t = element.m_Triangles[static_cast<size_t>(triangle)];
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const int state = element.m_Points[static_cast<size_t>(t.v[k])].state;
        if (state == kNoDistance)
            return -1;
        sum += state;
    }
    return static_cast<float>(sum / 3.0 / 1000.0);
}

void CCastOcclusion::ShowAntagonistStep(CObjTriMesh& antagonist, int step)
{
    step = ((step % 5) + 5) % 5;
    switch (step) {
    case 0: antagonist.SetVisible(0); break;
    case 4:
        antagonist.SetVisible(1);
        antagonist.SetDisplayMode(CQNLObject::kGouraud);
        break;
    default:
        antagonist.SetVisible(1);
        antagonist.m_fTransparency = 1.0f - 0.25f * static_cast<float>(step);
        antagonist.SetDisplayMode(CQNLObject::kTransparent);
        break;
    }
}
