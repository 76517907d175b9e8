#pragma once
// Region-growing cylinder detection around a picked point of a cloud, in the scheme of
// CQNLDetectPlane: an initial region of points with estimated normals, depth-first growing in
// which every accepted point updates the running moments and the axis, and a final
// least-squares fit of the grown region (no final ring). Lengths in mm, angles in radians; the
// point marks and estimated normals stay in the cloud. Logs the point counts of the initial
// and the grown region.

#include <vector>

#include "analysis/detection/DetectRegion.h"
#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "objects/CObjPtCloud.h"

class CObjCylinder;

class CQNLDetectCylinder : public CQNLBase {
public:
    // The accepted points, the sums of their normals' products (the axis is the direction the
    // normals are closest to perpendicular to) and the last circle fitted across the axis.
    class COneRegion : public QnlDetect::CRegionPoints {
    public:

        // Adds the normal products, appends and updates the axis; refits the circle at every
        // 50th point while the region holds fewer than 5000.
        void AddPoint(CQNLPt* p);
        void UpdateAxis();
        // The circle of the region's points projected along the axis: on 0 the axis point and
        // radius become its centre and radius; otherwise they stay.
        int FitCircle();
        void CopyToCloud(CObjPtCloud* cloud) const;
        // Starts the region with the points (one axis update), then FitCircle's result.
        int Init(const std::vector<CQNLPt*>& points);
        // | distance of q from the axis line - radius |.
        float Deviation(const CQNLPt& q) const;

        float m_Products[6] = {0, 0, 0, 0, 0, 0};
        float m_Axis[3] = {0, 0, 0};
        float m_AxisPoint[3] = {0, 0, 0};
        float m_fRadius = 0.0f;
        CObjPtCloud m_WorkCloud;

    private:
        void AddProducts(const CQNLPt& p);
    };

    CQNLDetectCylinder() = default;
    ~CQNLDetectCylinder() override = default;

    // 0 with the region's points in the region cloud and the fitted cylinder (base and top at
    // the extreme feet of the points); -1 for fewer than 3 initial points with a normal or a
    // first circle that cannot be fitted (nothing logged); else the final fit's code.
    int Detect(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius, float maxDeviation, float maxAngle,
               CObjPtCloud* regionCloud, CObjCylinder* cylinder);
    // Accepts neighbours whose normal is within the maximum angle of perpendicular to the
    // axis and whose distance from the axis is within the deviation of the radius. 0, or -1
    // below 3 points.
    int Grow(CObjPtCloud* cloud, float growRadius, float maxDeviation, float maxAngle, COneRegion& region);
};
