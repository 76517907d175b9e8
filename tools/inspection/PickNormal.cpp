/*
 * Estimates a surface normal at a picked position by fitting a plane through the object's nearby
 * points. The object's kind decides which points are gathered and how wide the neighbourhood is,
 * and a mesh can fall back on the picked triangle. All successful paths meet at the end, where the
 * sign is settled against the view direction.
 */
#include "tools/inspection/PickNormal.h"

#include <vector>

#include "fitting/CCalcFitPlane.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Squared distance, compared with a squared radius so that no root is needed for each point.
float Dist2(const float* a, float x, float y, float z)
{
    return (a[0] - x) * (a[0] - x) + (a[1] - y) * (a[1] - y) + (a[2] - z) * (a[2] - z);
}

// The plane fit through the gathered points (x, y, z triples); 0 with the normal.
int FitNormal(const std::vector<float>& xyz, float* normal)
{
    // Fifteen floats are five points; with 14 or fewer the fit is not tried.
    if (xyz.size() < 15)
        return -1;
    CCalcFitPlane fit;
    float centre[3];
    return fit.FitPlaneArray(xyz.data(), static_cast<int>(xyz.size() / 3), centre, normal) == 0 ? 0 : -1;
}

} // namespace

int QnlEstimatePickNormal(CQNLObject* object, const float* position, int triangle, const float* viewDirection,
                          float* normal)
{
    std::vector<float> near;
    auto gather = [&](float r, float x, float y, float z) {
        // The comparison is strict: with an average spacing of 0.5 the radius is 5, and a point
        // exactly 5 away is left out.
        if (Dist2(position, x, y, z) < r * r)
            near.insert(near.end(), {x, y, z});
    };
    int result = -1;
    switch (object->GetType()) {
    case CQNLObject::kPtCloud: {
        auto* cloud = static_cast<CObjPtCloud*>(object);
        const float r = 10.0f * cloud->GetAvgPointDistance();
        for (const CQNLPt& p : cloud->m_Points)
            gather(r, p.x, p.y, p.z);
        result = FitNormal(near, normal);
        break;
    }
    case CQNLObject::kPointCloud: {
        auto* cloud = static_cast<CObjPointCloud*>(object);
        const float r = 10.0f * cloud->GetAvgPointDistance();
        for (const CQNLPoint* p : cloud->m_Points)
            gather(r, p->x, p->y, p->z);
        result = FitNormal(near, normal);
        break;
    }
    case CQNLObject::kTriMesh: {
        auto* mesh = static_cast<CObjTriMesh*>(object);
        // An index outside the mesh ends here, before the triangle is read and before normal is
        // written.
        if (triangle < 0 || triangle >= mesh->GetNumTriangles())
            return -1;
        const CQNLMeshTri& t = mesh->m_Triangles[triangle];
        // The triangle's normal goes in first as the fallback for a sparse neighbourhood or a
        // failed fit.
        normal[0] = t.nx, normal[1] = t.ny, normal[2] = t.nz;
        const float r = 10.0f * mesh->GetAverageEdgeLength();
        for (const CQNLPt& p : mesh->m_Points)
            gather(r, p.x, p.y, p.z);
        // The fit writes to its own array, so a failed one cannot disturb the triangle's normal
        // already stored.
        float fitted[3];
        if (FitNormal(near, fitted) == 0)
            normal[0] = fitted[0], normal[1] = fitted[1], normal[2] = fitted[2];
        result = 0;
        break;
    }
    default:
        return -1;
    }
    // A plane fit leaves the sign open, so a negative dot product flips the normal: (0, 0, -1)
    // seen along (0, 0, 1) gives -1 and becomes (0, 0, 1). A product of 0 leaves it as it is.
    // After a failed fit the normal is not read.
    if (result == 0 && normal[0] * viewDirection[0] + normal[1] * viewDirection[1] + normal[2] * viewDirection[2] < 0.0f)
        normal[0] = -normal[0], normal[1] = -normal[1], normal[2] = -normal[2];
    return result;
}
