// The upper base's top surface: relief texture, rim profile and the smoothed seam.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "casting/archive/CCastIO.h"
#include "casting/construction/CCastOKBase.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"

namespace {

// The work mesh of the texture has edges of at most this length.
constexpr float kTextureEdge = 0.2f;
// A work vertex this close to a raw border point lies on the rim.
constexpr float kOnRim = 0.001f;
// The rim is looked for at this spacing, the base within this distance.
constexpr float kRimSpacing = 0.05f;
constexpr float kBaseSearch = 5.0f;
// Plate vertices this close to the textured top's border are smoothed.
constexpr float kSeamReach = 0.03f;

// x moved by whole periods of [lo, hi] into it: the result of adding the width while below lo,
// or subtracting it while above hi, without looping.
float Wrap(float x, float lo, float hi)
{
    const float w = hi - lo;
    if (x < lo) {
        const float r = std::fmod(lo - x, w);
        return r == 0.0f ? lo : lo + w - r;
    }
    if (x > hi) {
        const float r = std::fmod(x - hi, w);
        return r == 0.0f ? hi : lo + r;
    }
    return x;
}

// The neighbour grid of a cloud with cells of three times its average point distance.
bool GridOf(CObjPtCloud& cloud)
{
    if (cloud.GetNumPoints() == 0)
        return false;
    cloud.CalcBoundingBox();
    float cell = 3.0f * cloud.GetAvgPointDistance();
    if (!(cell > 0.0f))
        cell = 0.1f;
    cloud.BuildGrid(cell);
    return cloud.GetGrid() != nullptr;
}

} // namespace

std::string CCastOKBase::TileName(int texture)
{
    if (texture == kBaseMedium)
        return "PlatteMittelTex.ois";
    if (texture == kBaseRough)
        return "PlatteGrobTex.ois";
    return std::string();
}

float CCastOKBase::TileScale(int texture)
{
    return texture == kBaseRough ? 3.0f : 1.0f;
}

int CCastOKBase::ApplyTexture(CObjTriMesh* base, CObjTriMesh* top, int texture, unsigned char clipMode, float c,
                              CObjTriMesh* out)
{
    CObjTriMesh work;
    if (CQNLRefineMesh().Subdivide(top, &work, kTextureEdge, nullptr) != 0 || work.GetNumTriangles() == 0)
        return -1;
    work.CalcBoundingBox();
    work.BuildEdges();
    work.CalcNormals();
    std::vector<float> offsets(work.m_Points.size(), 0.0f);
    m_LibraryFault.clear();
    if (texture == kBaseFine) {
        RandomTexture(&work, offsets);
    } else if (texture == kBaseMedium || texture == kBaseRough) {
        CObjTriMesh tile;
        CCastIO io;
        if (io.LoadLibraryPart(TileName(texture), &tile) < 0) {
            m_LibraryFault = io.m_LibraryFault;
            return -1;
        }
        SampleTexture(&work, &tile, offsets, TileScale(texture));
    }
    EdgeProfileOffsets(base, &work, c, offsets);
    return OffsetBy(&work, offsets, work.GetAverageEdgeLength(), clipMode, out);
}

void CCastOKBase::RandomTexture(CObjTriMesh* mesh, std::vector<float>& offsets)
{
    offsets.resize(mesh->m_Points.size());
    for (float& o : offsets)
        o = (static_cast<float>(std::rand() % 32768) - 16383.5f) / 16383.5f * kFineAmplitude;
}

void CCastOKBase::SampleTexture(CObjTriMesh* mesh, CObjTriMesh* tile, std::vector<float>& offsets, float scale)
{
    offsets.resize(mesh->m_Points.size(), 0.0f);
    if (tile->GetNumTriangles() == 0)
        return;
    tile->CalcBoundingBox();
    float xmin, xmax, ymin, ymax, zmin, zmax;
    tile->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    // A tile without x or y extent has no period to repeat with.
    if (!(xmax - xmin > 0.0f) || !(ymax - ymin > 0.0f))
        return;
    tile->BuildMeshGrid(tile->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = tile->GetMeshGrid();
    if (!grid)
        return;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    for (size_t i = 0; i < mesh->m_Points.size(); ++i) {
        const CQNLPt& p = mesh->m_Points[i];
        const float O[3] = {Wrap(p.x, xmin, xmax), Wrap(p.y, ymin, ymax), zmax + 1.0f};
        int triangle = -1;
        float hit[3];
        grid->FirstHitOnRay(O, down, triangle, hit);
        if (triangle >= 0)
            offsets[i] = hit[2] * scale;
    }
}

void CCastOKBase::EdgeProfileOffsets(CObjTriMesh* base, CObjTriMesh* work, float c, std::vector<float>& offsets)
{
    offsets.resize(work->m_Points.size(), 0.0f);
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(work, borders);
    CObjPtCloud resampled, raw;
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud* border : borders) {
        cloudFunc.ResampleBySpacing(border, &resampled, kRimSpacing, 0);
        raw.m_Points.insert(raw.m_Points.end(), border->m_Points.begin(), border->m_Points.end());
        delete border;
    }
    if (!GridOf(resampled) || !GridOf(raw))
        return;
    base->CalcBoundingBox();
    base->BuildMeshGrid(3.0f * base->GetAverageEdgeLength());
    const CQNLMeshGrid* baseGrid = base->GetMeshGrid();
    if (!baseGrid)
        return;
    for (size_t i = 0; i < work->m_Points.size(); ++i) {
        const CQNLPt& p = work->m_Points[i];
        float d = 0.0f;
        if (!raw.GetGrid()->FindNearestPoint(p.x, p.y, p.z, kOnRim)) {
            const CQNLPt* q = resampled.GetGrid()->FindNearestPoint(p.x, p.y, p.z, kRimBand);
            if (!q)
                continue;
            d = std::sqrt((p.x - q->x) * (p.x - q->x) + (p.y - q->y) * (p.y - q->y) + (p.z - q->z) * (p.z - q->z));
        }
        const float e = std::min(1.0f, 1.0f - d);
        const float w = 1.0f - std::sqrt(std::max(0.0f, 1.0f - e * e));
        const float P[3] = {p.x, p.y, p.z};
        float s, t, h;
        int code;
        if (!baseGrid->FindClosestTriangle(P, kBaseSearch, s, t, h, code, 0))
            continue;
        offsets[i] = std::min(0.0f, -(std::abs(h) - c) * w);
    }
}

void CCastOKBase::SmoothSeam(CObjTriMesh* top, CObjTriMesh* plate)
{
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(top, borders);
    CObjPtCloud seam;
    for (CObjPtCloud* border : borders) {
        seam.m_Points.insert(seam.m_Points.end(), border->m_Points.begin(), border->m_Points.end());
        delete border;
    }
    if (!GridOf(seam))
        return;
    std::vector<CQNLPt*> vertices;
    for (CQNLPt& p : plate->m_Points)
        if (seam.GetGrid()->FindNearestPoint(p.x, p.y, p.z, kSeamReach))
            vertices.push_back(&p);
    if (vertices.empty())
        return;
    CQNLSmoother().SmoothMeshOnSurface(plate, plate, 3, &vertices);
}
