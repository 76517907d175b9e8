/*
 * Runs a Boolean operation on two meshes as a series of tries, and cuts a single triangle into
 * polygons along given curves. A try binds the meshes, intersects them, splits and classifies,
 * assembles the result and accepts it only when the final check passes. A failed step leads to the
 * next try, with the second mesh shifted a little. Both entry points refuse unusable meshes first
 * and then call SetMeshes before they touch the shared curve data.
 */
#include "meshops/intersection/CQNLBoole.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLRandom.h"

namespace {

// A mesh the Boolean can work on: triangles, finite coordinates, every corner a vertex.
bool Usable(const CObjTriMesh* mesh)
{
    if (!mesh || mesh->GetNumTriangles() == 0)
        return false;
    // Points that no triangle uses are checked too; one NaN or infinity refuses the mesh.
    for (const CQNLPt& p : mesh->m_Points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    // Later code indexes the points with these corners unchecked, so a negative or too large one
    // must stop here.
    const int n = mesh->GetNumPoints();
    for (const CQNLMeshTri& T : mesh->m_Triangles)
        for (int v : T.v)
            if (v < 0 || v >= n)
                return false;
    return true;
}

} // namespace

int CQNLBoole::Run(CObjTriMesh* a, CObjTriMesh* b, int operation, CObjTriMesh* result)
{
    if (!Usable(a) || !Usable(b) || !result || operation < 1 || operation > 4)
        return -1;
    if (CheckClosedMeshes(a, b) != 0)
        return -1;
    // The cap also bounds the index into kJitter. With m_nTries at 0 or below no try runs and the
    // result is -1.
    const int tries = std::min(m_nTries, 10);
    CObjTriMesh moved;
    m_bCrossesItself[0] = m_bCrossesItself[1] = false;
    for (int i = 0; i < tries; ++i) {
        const CObjTriMesh* second = b;
        if (i > 0) {
            // Copied afresh from b each time, so shifts do not add up and the caller's mesh stays
            // unmoved.
            moved = *b;
            // The same seed before every try: the directions repeat, only the shift grows.
            QnlSrand(static_cast<unsigned int>(b->GetNumPoints()));
            float d[3];
            for (float& c : d) {
                // Maps 0 .. 32767 to -0.01 .. 0.01; the jitter of this try then pushes the value
                // further from zero in its own direction.
                const float r = static_cast<float>(QnlRand()) / 32767.0f * 0.02f - 0.01f;
                c = r < 0 ? r - kJitter[i] : r > 0 ? r + kJitter[i] : 0.0f;
            }
            for (CQNLPt& p : moved.m_Points) {
                p.x += d[0];
                p.y += d[1];
                p.z += d[2];
            }
            // The copy brought along the box, grid and centre of the unshifted mesh, which no
            // longer fit the moved points.
            moved.CalcBoundingBox();
            moved.DeleteMeshGrid();
            moved.m_bCenterValid = false;
            second = &moved;
        }
        SetMeshes(a, second, result);
        const int rc = Intersect();
        if (rc == -1)
            continue;
        // Ends the run without another try: the result is a copy of the first mesh, and the caller
        // can tell this from a computed Boolean by the 1.
        if (rc == 1) {
            *result = *a;
            LogAlways("Just lower curve!\n");
            return 1;
        }
        if (SplitAndClassify(true) != 0) {
            // Holds the mesh index 0 or 1, negative when no self-crossing was found. The flags
            // collect over the tries and are reported only if none succeeds.
            if (m_nSelfCrossing >= 0)
                m_bCrossesItself[m_nSelfCrossing] = true;
            continue;
        }
        if (m_Curves[0].empty())
            ClassifyWithoutCurves();
        AssembleResult(operation);
        if (CheckResult() == 0) {
            char line[32];
            std::snprintf(line, sizeof line, "BoolIt %d\n", i);
            LogAlways(line);
            return 0;
        }
    }
    if (m_bCrossesItself[0])
        LogAlways("Boolean failed: the first mesh crosses itself where the intersection curves cross\n");
    if (m_bCrossesItself[1])
        LogAlways("Boolean failed: the second mesh crosses itself where the intersection curves cross\n");
    return -1;
}

int CQNLBoole::TrianglePolygons(const CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& curves,
                                std::vector<CObjPtCloud*>& polygons)
{
    if (!Usable(mesh))
        return -1;
    // Only the mesh's first triangle is cut.
    const CQNLMeshTri& T = mesh->m_Triangles[0];
    float c[3][3];
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(T.v[k])];
        c[k][0] = p.x;
        c[k][1] = p.y;
        c[k][2] = p.z;
    }
    CObjTriMesh scratch;
    SetMeshes(mesh, mesh, &scratch);
    // SetMeshes was given a local mesh as its result; the member must not keep pointing to it
    // after the return.
    m_pResult = nullptr;
    m_Crossings.clear();
    for (size_t k = 0; k < curves.size(); ++k) {
        m_Curves[0].emplace_back();
        for (const CQNLPt& p : curves[k]->m_Points) {
            CQNLIsecPoint r;
            r.x = p.x;
            r.y = p.y;
            r.z = p.z;
            r.edgeMesh = 0;
            r.curve = static_cast<int>(k);
            // Corners take vertices 0 to 2, so the first curve point is vertex 3. This numbering
            // and base below rely on m_Points being empty before the loop.
            r.vertex[0] = static_cast<int>(m_Points.size()) + 3;
            r.twin = -1;
            m_Points.push_back(r);
        }
    }
    // The curves' points lie one after another: with curves of 4 and 5 points, the second one gets
    // the indices 4 to 8.
    int base = 0;
    for (size_t k = 0; k < curves.size(); ++k) {
        const int n = curves[k]->GetNumPoints();
        Curve& curve = m_Curves[0][k];
        for (int i = 0; i < n; ++i)
            curve.push_back(base + i);
        base += n;
        if (n < 2)
            return -1;
        int edgeOf[2];
        // Each end is moved onto the nearest side of the triangle, so that the cut starts and
        // stops exactly on the border. Side e runs from corner e to the next; on a tie the lower
        // side wins. The caller's curves are not changed.
        for (int end = 0; end < 2; ++end) {
            CQNLIsecPoint& r = m_Points[static_cast<size_t>(curve[end == 0 ? 0 : static_cast<size_t>(n - 1)])];
            const float P[3] = {r.x, r.y, r.z};
            double best = 0;
            float foot[3] = {r.x, r.y, r.z};
            edgeOf[end] = -1;
            for (int e = 0; e < 3; ++e) {
                float t, closest[3];
                const double d = m_pMath->PointSegmentDistanceSq(P, c[e], c[(e + 1) % 3], &t, closest);
                if (edgeOf[end] < 0 || d < best) {
                    best = d;
                    edgeOf[end] = e;
                    std::copy(closest, closest + 3, foot);
                }
            }
            r.x = foot[0];
            r.y = foot[1];
            r.z = foot[2];
        }
        m_Crossings.push_back({0, edgeOf[0], edgeOf[1], static_cast<int>(k), 0, n - 1});
    }
    // The polygons' vertex indices: the three corners, then the curve points.
    m_Mesh[0].m_Points.resize(3);
    for (size_t i = 0; i < m_Crossings.size(); ++i) {
        const CQNLCrossing& x = m_Crossings[i];
        m_pMonitor->LogFormat("%d: mesh = %d, edge1 = %d, edge2 = %d, crv = %d, start = %d, end = %d\n",
                              static_cast<int>(i), x.mesh, x.entryEdge, x.exitEdge, x.curve, x.first, x.last);
    }
    if (m_Crossings.empty())
        return -1;
    // Each cut that crosses no other adds one polygon: two curves make three.
    std::vector<CObjPtCloud> list(m_Crossings.size() + 1);
    m_Mesh[0].m_Triangles.assign(1, T);
    // The copy's corners are renumbered to match its three points, while T keeps the mesh's own
    // indices for the lookup below.
    m_Mesh[0].m_Triangles[0].v[0] = 0;
    m_Mesh[0].m_Triangles[0].v[1] = 1;
    m_Mesh[0].m_Triangles[0].v[2] = 2;
    for (int k = 0; k < 3; ++k) {
        m_Mesh[0].m_Points[static_cast<size_t>(k)] = mesh->m_Points[static_cast<size_t>(T.v[k])];
    }
    if (GetTrianglePolygons(m_Crossings, list, false) != 0)
        return -1;
    // The caller's list is touched only after success; the new clouds then belong to the caller.
    polygons.clear();
    for (const CObjPtCloud& p : list)
        polygons.push_back(new CObjPtCloud(p));
    return 0;
}
