// Fence and cylinder cuts of point lists, indexed clouds, triangle clouds and meshes.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <algorithm>
#include <map>
#include <functional>
#include <tuple>

#include "core/services/CQNLCamera.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"

namespace {

// The code of two outputs by their point counts.
int EmptinessCode(size_t first, size_t second)
{
    // The codes add up as bits: 0 when both outputs hold points, 1 when the first is empty, 2 when
    // the second is, 3 when both are. A mode that never fills the second output therefore gives 2
    // or 3 unless that output held points beforehand.
    return (first == 0 ? 1 : 0) + (second == 0 ? 2 : 0);
}

// The output a point goes to by the mode and whether it is inside: 0 first, 1 second, -1 none.
int OutputOfPoint(int mode, bool inside)
{
    // Modes 0 and 1 drop the points they don't keep, and mode 2 sends each point to one of the
    // outputs. An unknown mode gives -1 throughout, so callers must test for a negative result
    // before using it as an array index.
    switch (mode) {
    case 0:
        return inside ? -1 : 0;
    case 1:
        return inside ? 0 : -1;
    case 2:
        return inside ? 0 : 1;
    default:
        return -1;
    }
}

// The fence projected to window pixels through the camera, with its bounding rectangle.
class ScreenFence {
public:
    // The fence is projected once here, so each later test projects a single point. The camera
    // must keep its view while this object is in use, since fence and points have to go through
    // the same projection.
    ScreenFence(const CQNLMathCore& math, const CQNLCamera* camera, const CObjPtCloud* fence)
        : m_Math(math), m_pCamera(camera)
    {
        // A missing camera or a fence of fewer than three points leaves m_X empty, and the object
        // stays usable. Inside relies on this as its mark that there is no polygon.
        if (!camera || !fence || fence->m_Points.size() < 3)
            return;
        for (const CQNLPt& p : fence->m_Points) {
            int x, y;
            camera->Project(p.x, p.y, p.z, x, y);
            m_X.push_back(x), m_Y.push_back(y);
        }
        // The box order is min x, max x, min y, max y, as Inside hands it to the polygon test.
        // min_element is dereferenced directly, which is valid because at least three points were
        // pushed above.
        m_Box[0] = *std::min_element(m_X.begin(), m_X.end()), m_Box[1] = *std::max_element(m_X.begin(), m_X.end());
        m_Box[2] = *std::min_element(m_Y.begin(), m_Y.end()), m_Box[3] = *std::max_element(m_Y.begin(), m_Y.end());
    }
    bool Inside(float x, float y, float z) const
    {
        // Without a polygon no point counts as inside. This check also keeps a null m_pCamera from
        // being dereferenced below.
        if (m_X.empty())
            return false;
        int wx, wy;
        m_pCamera->Project(x, y, z, wx, wy);
        return m_Math.PointInPolygonInt(wx, wy, m_X, m_Y, m_Box[0], m_Box[1], m_Box[2], m_Box[3]) != 0;
    }

private:
    // Held by reference, so the math object must outlive the fence. The cuts here create the fence
    // as a local of one call.
    const CQNLMathCore& m_Math;
    const CQNLCamera* m_pCamera;
    std::vector<int> m_X, m_Y;
    int m_Box[4] = {0, 0, 0, 0};
};

// The fence in the camera frame: every point p mapped to R p, R the rows right, up and view
// axis; the first two coordinates of the fence form the polygon.
class CameraFence {
public:
    // Dropping the view axis coordinate makes this a parallel projection along the view direction,
    // with float coordinates instead of whole pixels. A point's depth has no effect on whether it
    // is inside.
    CameraFence(const CQNLMathCore& math, const CQNLCamera* camera, const CObjPtCloud* fence) : m_Math(math)
    {
        if (!camera || !fence || fence->m_Points.size() < 3)
            return;
        camera->GetRightAxis(m_R);
        camera->GetUpAxis(m_R + 3);
        camera->GetViewDirection(m_R + 6);
        for (const CQNLPt& p : fence->m_Points) {
            float q[3];
            // Map reads three floats from the address of x, so y and z must follow x directly in
            // CQNLPt. The callers that pass &p.x to Inside need the same layout.
            Map(&p.x, q);
            m_X.push_back(q[0]), m_Y.push_back(q[1]);
        }
        m_Box[0] = *std::min_element(m_X.begin(), m_X.end()), m_Box[1] = *std::max_element(m_X.begin(), m_X.end());
        m_Box[2] = *std::min_element(m_Y.begin(), m_Y.end()), m_Box[3] = *std::max_element(m_Y.begin(), m_Y.end());
    }
    bool Inside(const float* p) const
    {
        // As in ScreenFence, an empty polygon contains nothing. With a fence of two points, mode 0
        // thus keeps the whole source in the first output, mode 1 keeps nothing and mode 2 sends
        // all to the second.
        if (m_X.empty())
            return false;
        float q[3];
        Map(p, q);
        return m_Math.PointInPolygon(q[0], q[1], m_X, m_Y, m_Box[0], m_Box[1], m_Box[2], m_Box[3]) != 0;
    }

private:
    void Map(const float* p, float* q) const
    {
        // A zero translation is enough because fence and tested points go through the same
        // mapping: an offset would shift both equally and leave the result unchanged.
        const float zero[3] = {0, 0, 0};
        m_Math.TransformPoint(p, q, m_R, zero);
    }

    const CQNLMathCore& m_Math;
    float m_R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<float> m_X, m_Y;
    float m_Box[4] = {0, 0, 0, 0};
};

} // namespace

// Only coordinates are passed to the outputs. Points are appended without clearing, so the
// returned code also counts what the outputs held before the call.
int CQNLEditFunc::CutPointCloudByFence(const CObjPointCloud* source, CObjPointCloud* first, CObjPointCloud* second,
                                       int mode, const CObjPtCloud* fence)
{
    const ScreenFence test(*m_pMath, m_pCamera, fence);
    CObjPointCloud* outputs[2] = {first, second};
    for (const CQNLPoint* p : source->m_Points) {
        const int out = OutputOfPoint(mode, test.Inside(p->x, p->y, p->z));
        // Points with output -1 are dropped here; without the test the index would fall before the
        // array.
        if (out >= 0)
            outputs[out]->AddPoint(p->x, p->y, p->z);
    }
    first->CalcBoundingBox();
    second->CalcBoundingBox();
    return EmptinessCode(first->m_Points.size(), second->m_Points.size());
}

int CQNLEditFunc::CutPtCloudByFence(const CObjPtCloud* source, CObjPtCloud* first, CObjPtCloud* second, int mode,
                                    const CObjPtCloud* fence)
{
    // This cut tests against the camera frame fence, unlike the indexed cloud, which uses window
    // pixels. The lambda refers to the local fence, which is fine because SplitRecords runs it
    // only during the call.
    const CameraFence test(*m_pMath, m_pCamera, fence);
    return SplitRecords(source, first, second, mode, [&](const CQNLPt& p) { return test.Inside(&p.x); });
}

int CQNLEditFunc::CutPtCloudByCylinder(const CObjPtCloud* source, CObjPtCloud* first, CObjPtCloud* second, int mode,
                                       const float* axisPoint, const float* axis, float radius)
{
    // Comparing squares avoids a root per point. The surface itself counts as inside: with radius
    // 2 the limit is 4, so a point at distance exactly 2 passes.
    const float r2 = radius * radius;
    return SplitRecords(source, first, second, mode, [&](const CQNLPt& p) {
        return m_pMath->PointLineDistanceSq(&p.x, axisPoint, axis) <= r2;
    });
}

// Shared by the fence and cylinder cuts, which differ only in the predicate. Whole records are
// copied, so any further fields of a point travel with its coordinates.
int CQNLEditFunc::SplitRecords(const CObjPtCloud* source, CObjPtCloud* first, CObjPtCloud* second, int mode,
                               const std::function<bool(const CQNLPt&)>& inside)
{
    CObjPtCloud* outputs[2] = {first, second};
    for (CObjPtCloud* o : outputs) {
        // The normals flag has to follow the copied records so that the outputs describe them as
        // the source did.
        o->m_bHasNormals = source->m_bHasNormals;
        o->m_Points.reserve(o->m_Points.size() + source->m_Points.size());
    }
    for (const CQNLPt& p : source->m_Points) {
        const int out = OutputOfPoint(mode, inside(p));
        if (out >= 0)
            outputs[out]->m_Points.push_back(p);
    }
    first->CalcBoundingBox();
    second->CalcBoundingBox();
    return EmptinessCode(first->m_Points.size(), second->m_Points.size());
}

namespace {

// The part a triangle goes to by its number of inside corners: 0 first, 1 second, -1 none.
int OutputOfTriangle(int mode, int insideCorners)
{
    // Triangles are never split at the boundary. One with two corners inside is dropped in modes 0
    // and 1 and goes to the second part in mode 2, so only mode 2 keeps the straddling ones.
    switch (mode) {
    case 0:
        return insideCorners == 0 ? 0 : -1;
    case 1:
        return insideCorners == 3 ? 0 : -1;
    case 2:
        return insideCorners == 3 ? 0 : 1;
    default:
        return -1;
    }
}

// Copies triangles into a triangle cloud, corners at equal positions sharing one node.
class TriangCloudBuilder {
public:
    explicit TriangCloudBuilder(CObjTriangCloud* cloud) : m_pCloud(cloud) {}
    void Add(const CSTLDuplexTriangle* t)
    {
        // Nodes are resolved before the triangle is built, because the copy must point at corners
        // of the new cloud and not at those of the source.
        CSTLDuplexPoint* corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = Node(t->GetPoint(k));
        auto* copy = new CSTLDuplexTriangle(corners[0], corners[1], corners[2]);
        const float* n = t->GetNormal();
        copy->SetNormal(n[0], n[1], n[2]);
        // Each corner lists the triangles that use it. This back link has to be kept by hand, next
        // to the corner pointers the triangle already holds.
        for (CSTLDuplexPoint* c : corners)
            c->triangles.push_back(copy);
        m_pCloud->AddTriangle(copy);
    }
    // Call once after the last Add, since both values depend on the complete set of points and
    // triangles.
    void Finish()
    {
        m_pCloud->CalcBoundingBox();
        m_pCloud->CalcMinSideLength();
    }

private:
    CSTLDuplexPoint* Node(const CSTLDuplexPoint* p)
    {
        // The null placeholder lets one lookup serve both cases: a new key gets its node filled in
        // below, a known one returns the existing node. Matching is exact, so corners that differ
        // in the last bit stay separate.
        auto [it, added] = m_Nodes.try_emplace(std::make_tuple(p->x, p->y, p->z), nullptr);
        if (added)
            it->second = m_pCloud->AddNewPoint(p->x, p->y, p->z);
        return it->second;
    }

    CObjTriangCloud* m_pCloud;
    std::map<std::tuple<float, float, float>, CSTLDuplexPoint*> m_Nodes;
};

// The mesh outputs of a cut from the two triangle lists (the second only in Split mode), then
// the saved vertex states back in the source. The extraction writes its own numbering into the
// listed vertices' states; the saved states go to the outputs as their values.
int FinishMeshCut(CObjTriMesh* mesh, std::vector<CQNLMeshTri*> (&lists)[2], int mode, const std::vector<int>& saved,
                  CObjTriMesh* first, CObjTriMesh* second)
{
    // The inside marks of the caller are overwritten from here on. That does no harm, because the
    // triangle lists are already complete and the original states are passed in separately.
    mesh->ExtractTrianglesWithValues(lists[0], first, saved);
    if (mode == 2)
        mesh->ExtractTrianglesWithValues(lists[1], second, saved);
    // Restoring must come after both extractions, as each writes to the states. Entry i of saved
    // belongs to vertex i, so the mesh must keep its vertex order and count between saving and
    // this loop.
    for (size_t i = 0; i < saved.size(); ++i)
        mesh->m_Points[i].state = saved[i];
    return EmptinessCode(first->m_Points.size(), second->m_Points.size());
}

} // namespace

int CQNLEditFunc::CutTriangCloudByFence(const CObjTriangCloud* source, CObjTriangCloud* first,
                                        CObjTriangCloud* second, int mode, const CObjPtCloud* fence)
{
    const ScreenFence test(*m_pMath, m_pCamera, fence);
    // Each vertex is tested once up front and looked up by address afterwards, so corners shared
    // by several triangles don't repeat the projection.
    std::map<const CSTLDuplexPoint*, bool> inside;
    for (int i = 0; i < source->GetNumVertices(); ++i) {
        const CSTLDuplexPoint* p = source->GetPoint(i);
        inside[p] = test.Inside(p->x, p->y, p->z);
    }
    TriangCloudBuilder builders[2] = {TriangCloudBuilder(first), TriangCloudBuilder(second)};
    for (int i = 0; i < source->GetNumTriangles(); ++i) {
        const CSTLDuplexTriangle* t = source->GetTriangle(i);
        int corners = 0;
        for (int k = 0; k < 3; ++k)
            corners += inside[t->GetPoint(k)] ? 1 : 0;
        // With corners at 3, mode 2 picks builder 0; with 0, 1 or 2 it picks builder 1.
        const int out = OutputOfTriangle(mode, corners);
        if (out >= 0)
            builders[out].Add(t);
    }
    builders[0].Finish();
    builders[1].Finish();
    return EmptinessCode(static_cast<size_t>(first->GetNumVertices()), static_cast<size_t>(second->GetNumVertices()));
}

// The mesh isn't const because its vertex states serve as scratch space for the inside marks.
// FinishMeshCut puts them back before the call returns.
int CQNLEditFunc::CutTriMeshByCylinder(CObjTriMesh* mesh, CObjTriMesh* first, CObjTriMesh* second, int mode,
                                       const float* axisPoint, const float* axis, float radius)
{
    const float r2 = radius * radius;
    std::vector<int> saved;
    saved.reserve(mesh->m_Points.size());
    for (CQNLPt& p : mesh->m_Points) {
        saved.push_back(p.state);
        // The old state is saved before the mark replaces it. Marks are exactly 0 or 1, so the sum
        // over a triangle's corners is its number of inside corners.
        p.state = m_pMath->PointLineDistanceSq(&p.x, axisPoint, axis) <= r2 ? 1 : 0;
    }
    std::vector<CQNLMeshTri*> lists[2];
    for (auto& list : lists)
        list.reserve(mesh->m_Points.size() / 2);
    // The lists hold addresses of elements of m_Triangles, so that vector must not grow or be
    // reordered until FinishMeshCut is done.
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        const int corners = mesh->m_Points[t.v[0]].state + mesh->m_Points[t.v[1]].state + mesh->m_Points[t.v[2]].state;
        const int out = OutputOfTriangle(mode, corners);
        if (out >= 0)
            lists[out].push_back(&t);
    }
    return FinishMeshCut(mesh, lists, mode, saved, first, second);
}

int CQNLEditFunc::CutTriMeshByFence(CObjTriMesh* mesh, CObjTriMesh* first, CObjTriMesh* second, int mode,
                                    const CObjPtCloud* fence)
{
    const CameraFence test(*m_pMath, m_pCamera, fence);
    std::vector<int> saved;
    saved.reserve(mesh->m_Points.size());
    for (CQNLPt& p : mesh->m_Points) {
        saved.push_back(p.state);
        p.state = test.Inside(&p.x) ? 1 : 0;
    }
    // The region: triangles wholly inside (Inside) or wholly outside (Outside, Split).
    const int wanted = mode == 0 ? 1 : 0;
    std::vector<CQNLMeshTri*> region;
    // For any other mode the region stays empty, nothing is marked as seen, and the whole mesh
    // goes to the first list.
    if (mode >= 0 && mode <= 2)
        for (CQNLMeshTri& t : mesh->m_Triangles)
            if (mesh->m_Points[t.v[0]].state == wanted && mesh->m_Points[t.v[1]].state == wanted &&
                mesh->m_Points[t.v[2]].state == wanted)
                region.push_back(&t);
    // Only the seen parts of the region are cut; parts that other region parts hide survive.
    std::vector<bool> seen(mesh->m_Triangles.size(), false);
    if (!region.empty()) {
        CObjTriMesh work;
        // This extraction may renumber the vertex states too, so the region has to be chosen from
        // the inside marks before it.
        mesh->ExtractTriangles(region, &work);
        std::vector<int> numbers;
        FindVisiblePartTriangles(&work, numbers);
        for (int t : numbers)
            seen[static_cast<size_t>(t)] = true;
    }
    std::vector<CQNLMeshTri*> lists[2];
    // Unseen triangles, including those that straddle the fence, go to the first list and seen
    // ones to the second. In modes 0 and 1 FinishMeshCut ignores the second list, which is how the
    // seen part is removed.
    for (size_t t = 0; t < mesh->m_Triangles.size(); ++t)
        lists[seen[t] ? 1 : 0].push_back(&mesh->m_Triangles[t]);
    return FinishMeshCut(mesh, lists, mode, saved, first, second);
}
