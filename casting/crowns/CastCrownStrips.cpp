#include "casting/crowns/CastCrownStrips.h"

#include <algorithm>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshingStructured.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

int LongestBorderVertices(CObjTriMesh* mesh, CObjPtCloud* border)
{
    border->Clear();
    if (CQNLMeshFunc().GetLongestBorder(mesh, border) != 0)
        return -1;
    for (CQNLPt& p : border->m_Points) {
        const int corner = p.state;
        if (corner < 0 || corner / 3 >= mesh->GetNumTriangles())
            return -1;
        p.state = mesh->m_Triangles[static_cast<size_t>(corner / 3)].v[corner % 3];
    }
    border->CalcBoundingBox();
    return 0;
}

void MarkNewPoints(CObjPtCloud* line)
{
    for (CQNLPt& p : line->m_Points)
        p.state = -1;
}

int StripBetween(CObjPtCloud* a, CObjPtCloud* b, CObjTriMesh* strip)
{
    strip->Clear();
    if (a->GetNumPoints() < 3 || b->GetNumPoints() < 3)
        return -1;
    // The matching pairs points of two loops that run the same way.
    double va[3], vb[3];
    CQNLPtCloudFunc cloudFunc;
    cloudFunc.VectorArea(a, va);
    cloudFunc.VectorArea(b, vb);
    if (va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2] < 0)
        b->ReverseOrder();
    return CQNLMeshingStructured().MeshBetweenPolylines(a, b, strip, 1, 0) == 0 ? 0 : -1;
}

void ResampleCounterClockwise(const CObjPtCloud* line, float spacing, CObjPtCloud* out)
{
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud turned;
    turned.m_Points = line->m_Points;
    if (!cloudFunc.HasPositiveAreaXY(&turned)) {
        // Reversed about the first point, which stays first.
        std::reverse(turned.m_Points.begin() + 1, turned.m_Points.end());
    }
    out->Clear();
    cloudFunc.ResampleBySpacing(&turned, out, spacing, 0);
}
