#pragma once
// Region-growing plane detection from a seed: in a point cloud (result as the smallest
// rectangle in the plane, or as the plane with the region's box) and in a triangle mesh
// (result with the region as a wireframe mesh). The region starts from the points within an
// initial radius of the seed, grows depth first over neighbours within the grow radius that
// lie within the maximum deviation of the current plane and whose normal is within the
// maximum angle of its normal, re-estimating the plane after every accepted point; clouds get
// a final ring of points within half the region's largest plane distance. Lengths in mm,
// angles in radians. The point marks and the estimated normals stay in the cloud.

#include <vector>

#include "analysis/detection/DetectRegion.h"
#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPlane;
class CObjPtCloud;
class CObjTriMesh;

class CQNLDetectPlane : public CQNLBase {
public:
    // The accepted points with their running scatter and the plane through their mean.
    class COneRegion : public QnlDetect::CRegionPoints {
    public:

        void AddPoint(CQNLPt* p);
        // The normal becomes the direction of least spread of the accepted points.
        void UpdatePlane();
        float Distance(const CQNLPt& q) const;
        // The region as a mesh: its points in region order and the source triangles whose
        // three corners are region points. Leaves each source vertex's state at its index in
        // the output, or -1.
        void BuildMesh(CObjTriMesh* source, CObjTriMesh* out) const;

        QnlDetect::CScatter m_Scatter;
        float m_Normal[3] = {0, 0, 0};
    };

    CQNLDetectPlane() = default;
    ~CQNLDetectPlane() override = default;

    // The plane as the smallest rectangle around the final region: 0, -1 (fewer than 3
    // initial points with a normal, nothing logged or written) or the rectangle fit's code.
    // Unless silent, logs the point counts of the initial, grown and final region.
    int DetectInCloud(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius, float maxDeviation,
                      float maxAngle, CObjPtCloud* regionCloud, CObjPlane* plane, bool silent);
    // The same with the plane's centre and normal only; its angle and extents stay, its box
    // becomes the region cloud's.
    int DetectInCloudRegion(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius, float maxDeviation,
                            float maxAngle, CObjPtCloud* regionCloud, CObjPlane* plane, bool silent);
    // From the vertices within the initial radius of the seed triangle's centre, growing over
    // edge neighbours and the stored vertex normals; no final ring. Always logs.
    int DetectInMesh(CObjTriMesh* mesh, int seedTriangle, float initialRadius, float maxDeviation, float maxAngle,
                     CObjTriMesh* regionMesh, CObjPlane* plane);

    // 0, or -1 when the region holds fewer than 3 points. A rejected point stays reached.
    int GrowInCloud(CObjPtCloud* cloud, float growRadius, float maxDeviation, float maxAngle, COneRegion& region);
    // 0, or -1 for no seed triangle.
    int GrowInMesh(CObjTriMesh* mesh, float maxDeviation, float maxAngle, const std::vector<int>& triangles,
                   COneRegion& region);
    // One ring around the region, without re-estimating the plane and without normal tests.
    void ExtendRegion(CObjPtCloud* cloud, float radius, float limit, COneRegion& region);

private:
    int DetectCloud(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius, float maxDeviation,
                    float maxAngle, CObjPtCloud* regionCloud, CObjPlane* plane, bool silent, bool rectangle);
};
