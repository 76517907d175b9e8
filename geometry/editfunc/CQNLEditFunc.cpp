// Copying between the object kinds, merging and thinning.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <algorithm>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "core/services/CQNLCamera.h"

namespace {

// Sets only the position; every other field keeps the value that CQNLPt's default construction
// gives it, so no normal, colour or mark of a source carries over.
CQNLPt FreshRecord(float x, float y, float z)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    return p;
}

// Box of the points from index first on, as SetBoundingBox takes it; zeros without points.
void SetBoxOfPoints(CObjPointCloud* cloud, size_t first)
{
    // The order is min, max per axis: x in 0 and 1, y in 2 and 3, z in 4 and 5.
    float b[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = first; i < cloud->m_Points.size(); ++i) {
        const CQNLPoint* p = cloud->m_Points[i];
        // The first point sets both ends of every axis. Growing from the zeros instead would pull
        // the origin into the box: points at x = 5 and x = 7 would give 0 to 7, not 5 to 7.
        if (i == first) {
            b[0] = b[1] = p->x, b[2] = b[3] = p->y, b[4] = b[5] = p->z;
            continue;
        }
        b[0] = std::min(b[0], p->x), b[1] = std::max(b[1], p->x);
        b[2] = std::min(b[2], p->y), b[3] = std::max(b[3], p->y);
        b[4] = std::min(b[4], p->z), b[5] = std::max(b[5], p->z);
    }
    cloud->SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

// Takes the box as stored, without looking at the points, so it is only as current as the source's
// own box.
void CopyStoredBox(const CQNLObject* from, CQNLObject* to)
{
    float b[6];
    from->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    to->SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

} // namespace

// m_pView belongs to the base class, which is constructed before m_pCamera, so it can be read
// here. A later change of the active view does not reach m_pCamera; SetCamera replaces it.
CQNLEditFunc::CQNLEditFunc() : m_pCamera(QnlViewCamera(m_pView)) {}

void CQNLEditFunc::CopyMeshVerticesToPtCloud(const CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    // Whole records are copied, so the vertex normals come along, which the flag set next relies
    // on.
    cloud->m_Points.insert(cloud->m_Points.end(), mesh->m_Points.begin(), mesh->m_Points.end());
    cloud->m_bHasNormals = true;
    cloud->CalcBoundingBox();
}

float CQNLEditFunc::CopyPointCloudToPtCloud(CObjPointCloud* source, CObjPtCloud* cloud)
{
    cloud->m_Points.reserve(cloud->m_Points.size() + source->m_Points.size());
    for (const CQNLPoint* p : source->m_Points)
        cloud->m_Points.push_back(FreshRecord(p->x, p->y, p->z));
    CopyStoredBox(source, cloud);
    cloud->m_fAvgPointDistance = source->GetAvgPointDistance();
    return cloud->m_fAvgPointDistance;
}

void CQNLEditFunc::CopyPtCloudToPointCloud(const CObjPtCloud* cloud, CObjPointCloud* destination)
{
    destination->m_Points.reserve(destination->m_Points.size() + cloud->m_Points.size());
    for (const CQNLPt& p : cloud->m_Points)
        destination->AddPoint(p.x, p.y, p.z);
    CopyStoredBox(cloud, destination);
}

void CQNLEditFunc::CopyTriangCloudVerticesToPtCloud(const CObjTriangCloud* source, CObjPtCloud* cloud)
{
    const int n = source->GetNumVertices();
    cloud->m_Points.reserve(cloud->m_Points.size() + n);
    for (int i = 0; i < n; ++i) {
        const CSTLDuplexPoint* p = source->GetPoint(i);
        cloud->m_Points.push_back(FreshRecord(p->x, p->y, p->z));
    }
    cloud->CalcBoundingBox();
}

void CQNLEditFunc::CopyTriMeshToTriangCloud(const CObjTriMesh* mesh, CObjTriangCloud* destination)
{
    destination->Reserve(destination->GetNumTriangles() + mesh->GetNumTriangles(),
                         destination->GetNumVertices() + mesh->GetNumPoints());
    // nodes[i] is the node made for mesh vertex i. This turns the triangles' vertex indices into
    // node pointers, even when the destination already held points.
    std::vector<CSTLDuplexPoint*> nodes;
    nodes.reserve(mesh->m_Points.size());
    for (const CQNLPt& p : mesh->m_Points)
        nodes.push_back(destination->AddNewPoint(p.x, p.y, p.z));
    for (const CQNLMeshTri& t : mesh->m_Triangles) {
        auto* tri = new CSTLDuplexTriangle(nodes[t.v[0]], nodes[t.v[1]], nodes[t.v[2]]);
        tri->SetNormal(t.nx, t.ny, t.nz);
        // The back links: a vertex shared by six triangles ends with six entries in its node's
        // list.
        for (int k = 0; k < 3; ++k)
            tri->GetPoint(k)->triangles.push_back(tri);
        destination->AddTriangle(tri);
    }
    CopyStoredBox(mesh, destination);
    // Comes after the loop so that the new triangles are counted.
    destination->CalcMinSideLength();
}

void CQNLEditFunc::MergePtClouds(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* output)
{
    size_t total = output->m_Points.size();
    // One input without normals is enough to clear it: flags 1, 0, 1 give false.
    bool allNormals = true;
    for (const CObjPtCloud* c : clouds) {
        total += c->m_Points.size();
        allNormals = allNormals && c->m_bHasNormals;
    }
    output->m_Points.reserve(total);
    for (const CObjPtCloud* c : clouds)
        output->m_Points.insert(output->m_Points.end(), c->m_Points.begin(), c->m_Points.end());
    output->m_bHasNormals = allNormals;
    output->CalcBoundingBox();
}

void CQNLEditFunc::MergePointClouds(CObjPointCloud* output, const std::vector<CObjPointCloud*>& clouds)
{
    float box[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < clouds.size(); ++i) {
        const CObjPointCloud* c = clouds[i];
        // The output must not be one of the inputs, because AddPoint would grow the list this loop
        // is walking.
        for (const CQNLPoint* p : c->m_Points)
            output->AddPoint(p->x, p->y, p->z);
        float b[6];
        c->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        // Even slots hold minima and odd slots maxima. The first input replaces the zeros; after
        // that, x ranges 0 to 4 and 2 to 9 give 0 to 9.
        for (int k = 0; k < 6; ++k)
            box[k] = i == 0 ? b[k] : (k % 2 == 0 ? std::min(box[k], b[k]) : std::max(box[k], b[k]));
    }
    output->SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}

void CQNLEditFunc::ThinPointCloud(const CObjPointCloud* source, CObjPointCloud* output, int step)
{
    // Taken before anything is appended, so that the box set at the end spans the new points and
    // not those already in the output.
    const size_t first = output->m_Points.size();
    const size_t n = source->m_Points.size();
    // A step below 1 would never advance; it copies every point like step 1.
    const size_t stride = static_cast<size_t>(std::max(step, 1));
    // With 10 points and step 3 it takes indices 0, 3, 6 and 9.
    for (size_t i = 0; i < n; i += stride) {
        const CQNLPoint* p = source->m_Points[i];
        output->AddPoint(p->x, p->y, p->z);
    }
    SetBoxOfPoints(output, first);
}

void CQNLEditFunc::CopyTriangCloudToTriMesh(CObjTriangCloud* source, CObjTriMesh* mesh)
{
    std::vector<CSTLDuplexPoint*>& points = source->GetPoints();
    mesh->m_Triangles.reserve(source->GetTriangles().size());
    mesh->m_Points.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // The triangles know their corners only as node pointers; the flag leads from a node back
        // to its vertex index. Counting starts at 0, which matches the mesh's own indices only if
        // the mesh was empty.
        points[i]->flag = static_cast<int>(i);
        mesh->AddPoint(FreshRecord(points[i]->x, points[i]->y, points[i]->z));
    }
    for (const CSTLDuplexTriangle* t : source->GetTriangles()) {
        CQNLMeshTri triangle;
        // Every corner must be in the source's point list, since only those nodes had their flag
        // set above.
        for (int k = 0; k < 3; ++k)
            triangle.v[k] = t->GetPoint(k)->flag;
        mesh->AddTriangle(triangle);
    }
    CopyStoredBox(source, mesh);
    // Edges and normals are derived from the triangle list, so they follow once it is complete.
    // The source triangles' own normals are not taken over.
    mesh->UpdateEdges();
    mesh->CalcNormals();
}
