// Model creation: the wall strip under a closed polyline.
#include "meshops/modelling/CQNLCreateModelNew.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CQNLCreateModelNew::BuildWallStrip(const CObjPtCloud* polyline, CObjTriMesh* strip)
{
    const int n = polyline->GetNumPoints();
    const int first = strip->GetNumPoints();
    strip->m_Points.reserve(strip->m_Points.size() + 2 * static_cast<size_t>(n));
    strip->m_Triangles.reserve(strip->m_Triangles.size() + 2 * static_cast<size_t>(n));
    for (const CQNLPt& p : polyline->m_Points)
        strip->AddPoint(p);
    for (const CQNLPt& p : polyline->m_Points) {
        CQNLPt low;
        low.x = p.x;
        low.y = p.y;
        low.z = p.z - 0.5f;
        strip->AddPoint(low);
    }
    const auto add = [&](int a, int b, int c) {
        CQNLMeshTri t;
        t.v[0] = first + a;
        t.v[1] = first + b;
        t.v[2] = first + c;
        strip->AddTriangle(t);
    };
    for (int j = 1; j <= n; ++j) {
        add(j % n, j - 1, n + j - 1);
        add(j % n, n + j - 1, n + j % n);
    }
    strip->CalcBoundingBox();
    strip->UpdateEdges();
    strip->CalcNormals();
}
