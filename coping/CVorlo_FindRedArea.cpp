/*
 * Sorts the vertices of a shape mesh into six tooth regions by the direction in which each lies
 * from a middle point. The tests run in a fixed order: a cone round the occlusal axis, on closed
 * meshes the opposite cone, then the signs of two diagonal planes through that point. The codes go
 * into the caller's list, one per vertex.
 */
#include "coping/CVorlo_FindRedArea.h"

#include "coping/CVorlo_Tools.h"
#include "core/math/CQNLMathCore.h"
#include "objects/CObjTriMesh.h"

int CVorlo_FindRedArea::ClassifyRegions(CObjTriMesh* mesh, const float* buccal, const float* mesial,
                                        const float* occlusal, std::vector<int>& regions)
{
    constexpr float kCone = 1.0471976f; // 60 degrees
    CVorlo_Tools tools;
    const bool closed = tools.IsClosedShapeMesh(mesh);
    float o[3];
    mesh->GetCenter(o);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    mesh->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    o[2] = (zmin + zmax) / 2.0f;
    float g1[3], g2[3];
    for (int k = 0; k < 3; ++k) {
        g1[k] = (buccal[k] + mesial[k]) / 2.0f;
        g2[k] = (buccal[k] - mesial[k]) / 2.0f;
    }
    m_pMath->Normalize(g1[0], g1[1], g1[2]);
    m_pMath->Normalize(g2[0], g2[1], g2[2]);
    const float down[3] = {-occlusal[0], -occlusal[1], -occlusal[2]};
    regions.resize(mesh->GetNumPoints());
    for (int i = 0; i < mesh->GetNumPoints(); ++i) {
        const float p[3] = {mesh->m_Points[i].x, mesh->m_Points[i].y, mesh->m_Points[i].z};
        float e[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
        m_pMath->Normalize(e[0], e[1], e[2]);
        if (m_pMath->AngleBetween(occlusal, e) < kCone) {
            regions[i] = kOcclusal;
            continue;
        }
        if (closed && m_pMath->AngleBetween(down, e) < kCone) {
            regions[i] = kApical;
            continue;
        }
        // With buccal along x and mesial along y, an offset of (0.2, 1, 0) gives 1.2 / 1.414 on
        // the first diagonal and -0.8 / 1.414 on the second, hence mesial.
        const bool first = m_pMath->SignedPlaneDistance(p, o, g1) >= 0.0f;
        const bool second = m_pMath->SignedPlaneDistance(p, o, g2) >= 0.0f;
        regions[i] = first ? (second ? kBuccal : kMesial) : (second ? kDistal : kOral);
    }
    return 0;
}
