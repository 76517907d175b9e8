// The model with insertable stumps: the tapered roots below the stump lines and the jaw without
// the stump regions.
#include "platform/StrFormat.h"
#include "meshops/modelling/CQNLCreateModel.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/modelling/ModelMeshBuilding.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// All roots are built before the jaw is cut, so an unusable line leaves the model untouched. Roots
// finished before a failure stay in the list, and the caller has to free them in that case too.
int CQNLCreateModel::CreateModel(const std::vector<CQNLObject*>& lines, CObjTriMesh* jaw, float rootLength,
                                 float rootAngle, std::vector<CObjTriMesh*>& roots, CObjTriMesh* model)
{
    m_Failure.Clear();
    std::vector<CObjPtCloud*> polylines;
    for (CQNLObject* object : lines) {
        auto* line = dynamic_cast<CObjPtCloud*>(object);
        if (!line)
            return m_Failure.Fail(StrFormat("%s is no stump line (a line drawn on the jaw)", object->GetName().c_str()));
        // Held by the smart pointer until it is complete, so a root that fails is freed here and
        // never reaches the list.
        auto root = std::make_unique<CObjTriMesh>();
        if (CreateRoot(line, root.get(), rootLength, rootAngle) < 0)
            return -1;
        roots.push_back(root.release());
        polylines.push_back(line);
    }
    return CutStumpsFromJaw(polylines, jaw, model);
}

int CQNLCreateModel::CreateRoot(CObjPtCloud* line, CObjTriMesh* mesh, float rootLength, float rootAngle)
{
    const int n = line->GetNumPoints();
    if (n < 3) {
        m_pMonitor->LogFormat("Stump line with %d points: no root\n", n);
        return m_Failure.Fail(StrFormat("the stump line %s has %d points, a root needs 3", line->GetName().c_str(), n));
    }
    // Summed in double so that many coordinates do not lose precision in the centroid.
    double sx = 0, sy = 0;
    float zMin = line->m_Points.front().z;
    for (const CQNLPt& p : line->m_Points) {
        sx += p.x;
        sy += p.y;
        zMin = std::fmin(zMin, p.z);
    }
    const float cx = static_cast<float>(sx / n), cy = static_cast<float>(sy / n);
    bool extent = false;
    for (const CQNLPt& p : line->m_Points)
        extent = extent || p.x != cx || p.y != cy;
    if (!extent) {
        m_pMonitor->LogFormat("Stump line without extent around its centre: no root\n");
        return m_Failure.Fail(StrFormat("the stump line %s has no extent around its centre", line->GetName().c_str()));
    }
    const float zLow = zMin - rootLength;
    const float t = std::tan(static_cast<float>(rootAngle * 3.14159265358979323846 / 180.0));
    // The triangles below use fixed indices, so the mesh must come in empty: 0 to n - 1 is the
    // line, n to 2n - 1 the lower ring, 2n the centre of the bottom.
    for (const CQNLPt& p : line->m_Points)
        mesh->AddPoint(p);
    for (const CQNLPt& p : line->m_Points) {
        // A higher point drops further and so moves further inward, which keeps the angle the same
        // all round. With length 10 and 5 degrees, a point 2 above the lowest has h = 12 and moves
        // in by about 1.05.
        const float h = p.z - zLow;
        float dx = cx - p.x, dy = cy - p.y, dz = 0;
        m_pMath->Normalize(dx, dy, dz);
        mesh->AddPoint(QnlModelPoint(p.x + dx * t * h, p.y + dy * t * h, zLow));
    }
    mesh->AddPoint(QnlModelPoint(cx, cy, zLow));
    auto tri = [mesh](int a, int b, int c) { QnlAddModelTriangle(mesh, a, b, c); };
    // Two wall triangles and one bottom triangle per segment; the modulo closes the ring. For n =
    // 4 and k = 3 they are (0, 3, 7), (7, 4, 0) and (4, 7, 8).
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        tri(next, k, n + k);
        tri(n + k, n + next, next);
        tri(n + next, n + k, 2 * n);
    }
    mesh->CalcBoundingBox();
    mesh->UpdateEdges();
    mesh->CalcNormals();
    return 0;
}

int CQNLCreateModel::CutStumpsFromJaw(const std::vector<CObjPtCloud*>& lines, CObjTriMesh* jaw, CObjTriMesh* model)
{
    // Measured once on the uncut jaw, so each line is cut with the same value however the earlier
    // cuts changed the mesh.
    const float edge = jaw->GetAverageEdgeLength();
    *model = *jaw;
    // Each pass splits what the previous one left. The part to keep is chosen by its number of
    // triangles, not by its area.
    for (CObjPtCloud* line : lines) {
        CObjTriMesh inner, outer;
        CObjPtCloud projected;
        if (CQNLClipMesh().SplitMesh(model, line, true, &inner, &outer, &projected, -1, -1, 5.0f * edge) != 0)
            return m_Failure.Fail(StrFormat("the jaw could not be cut along the stump line %s", line->GetName().c_str()));
        *model = inner.GetNumTriangles() > outer.GetNumTriangles() ? inner : outer;
    }
    // The threshold comes from the model as it is after the cuts, and is computed before the
    // collapse starts to change it.
    return CQNLCollapseEdge().CollapseShortEdges(model, model, 0.5f * model->GetAverageEdgeLength(), true, -1) != 0
               ? m_Failure.Fail("collapsing the short edges of the jaw without its stumps failed")
               : 0;
}
