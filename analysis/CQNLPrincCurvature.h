#pragma once
// Principal curvatures, mean curvature and principal directions at one point of a triangle
// cloud or a point cloud, from the neighbourhood within a radius (Taubin's tensor). The first
// call for a mesh or a cloud copies it; later calls reuse the copy and, for clouds, the grid.

#include <memory>
#include <vector>

#include "analysis/CPointCloud.h"
#include "analysis/CTriangCloud.h"

class CObjPointCloud;
class CObjTriangCloud;

class CQNLPrincCurvature {
public:
    struct CCrvTriangle;
    // A point of the copies: position, normal, angle key of the tensor step (-1 = excluded),
    // visit flag (1 free, 3 visited) and the triangles that use it.
    struct CCrvPoint {
        CCrvPoint(float px, float py, float pz) : x(px), y(py), z(pz) {}
        virtual ~CCrvPoint() = default;
        float x, y, z;
        float nx = 0, ny = 0, nz = 0;
        float key = 0;
        int flag = 1;
        std::vector<CCrvTriangle*> triangles;
    };
    struct CCrvTriangle {
        CCrvTriangle(float x, float y, float z) : nx(x), ny(y), nz(z) {}
        virtual ~CCrvTriangle() = default;
        float nx, ny, nz;
        int flag = 1;
        CCrvPoint* corners[3] = {nullptr, nullptr, nullptr};
    };

    CQNLPrincCurvature();
    virtual ~CQNLPrincCurvature();

    // Curvatures at mesh point index from the points connected to it within r (the
    // neighbourhood object gets those points). k1 is the curvature of larger magnitude; signs
    // follow the reported plane normal. 0, or -1 (fewer than 6 neighbours, a flat
    // neighbourhood, a failing tensor, an index outside the copy); the normal is written
    // whenever 6 neighbours were found.
    int CalcMeshCurvatures(CObjTriangCloud* mesh, int index, float r, CObjPointCloud* neighbourhood, float& k1,
                           float& k2, float& mean, float* dir1, float* dir2, float* normal);
    // The same at cloud point index from every point within r.
    int CalcCloudCurvatures(CObjPointCloud* cloud, int index, float r, CObjPointCloud* neighbourhood, float& k1,
                            float& k2, float& mean, float* dir1, float* dir2, float* normal);

    CPointCloud<CCrvPoint>* GetCloud() const { return m_pCloud.get(); }
    CTriangCloud<CCrvTriangle, CCrvPoint>* GetTriangCloud() const { return m_pTriangCloud.get(); }

private:
    // Steps common to both: neighbourhood display, count, plane, flatness and tensor.
    int FromNeighbours(std::vector<CCrvPoint*>& neighbours, CCrvPoint& centre, float r,
                       CObjPointCloud* neighbourhood, float& k1, float& k2, float& mean, float* dir1, float* dir2,
                       float* normal);

    std::unique_ptr<CPointCloud<CCrvPoint>> m_pCloud;
    std::unique_ptr<CTriangCloud<CCrvTriangle, CCrvPoint>> m_pTriangCloud;
};
