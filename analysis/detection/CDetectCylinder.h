#pragma once
// Automated cylinder detection in a scanned point cloud without a user hint. On a cylinder
// every point has about the same curvature, so cylinders show up as peaks of the histogram of
// the smoothed point curvatures. The points of each peak's curvature band split into regions
// connected over the points' neighbour lists; a region goes on when its normals lie on a great
// circle of the unit sphere (whose plane gives the axis), and is then verified: a first fit,
// radius, band and radial-coverage checks, growing along the surface, a second fit and a
// second coverage check. Single-threaded apart from the curvature preparation.

#include <vector>

#include "analysis/CPointCloud.h"
#include "analysis/CTemplatePointCloudFunc.h"
#include "core/model/CQNLBase.h"
#include "fitting/CCalcFitCylinderOld.h"
#include "fitting/CCalcFitPlane.h"
#include "fitting/CFitMath.h"

class CFloatHistogram;
class CObjCylinder;
class CObjPointCloud;
class CQNLObject;

class CDetectCylinder : public CQNLBase {
public:
    // A point of one run. state: 1 outside the current curvature band, 2 in the band and in
    // no region yet, 3 taken (in a region, or visited by the growing).
    struct CylDetPoint {
        CylDetPoint(float px, float py, float pz) : x(px), y(py), z(pz) { neighbours.reserve(25); }
        float x, y, z;
        float nx = 0, ny = 0, nz = 0;
        float curvature = -1.0f;
        int state = 0;
        std::vector<CylDetPoint*> neighbours;
    };
    using Points = std::vector<CylDetPoint*>;

    // The outcome counts of one run, in the order they are logged.
    struct Statistics {
        int regions = 0, greatCircle = 0, firstFit = 0, radius = 0, band = 0, firstRadial = 0, secondFit = 0,
            secondRadial = 0, fitted = 0;
    };

    CDetectCylinder() = default;
    ~CDetectCylinder() override = default;

    // The framework command "Cylinder Detection" on the selected clouds.
    void DetectCylinderCommand(const std::vector<CQNLObject*>& selection);

    // Appends the detected cylinders and the band clouds ("Maximum %d", one per peak) and fit
    // clouds ("FitCloud %d", one per cylinder) to the lists; the caller owns them. Logs its
    // progress, rejections and statistics.
    void DetectCylinders(CObjPointCloud* cloud, float searchRadius, float spacing, std::vector<CObjCylinder*>& cylinders,
                         std::vector<CObjPointCloud*>& clouds);
    // Fits a cylinder to the region: 0 with the result cylinder set, else the fit's non-zero
    // code with the result untouched. The other arguments are not used.
    int FitNominalCylinder(CObjPointCloud* source, CObjPointCloud* region, CObjCylinder* nominal, float searchRadius,
                           CObjPointCloud* regionObject, CObjCylinder* result);

    // The steps of a run.
    void PrepareCurvature(CPointCloud<CylDetPoint>& all, CFloatHistogram& histogram, float searchRadius, float spacing);
    void SelectBand(CPointCloud<CylDetPoint>& all, Points& band, float lower, float upper) const;
    // The next connected component of the band's points of state 2; false when none is left
    // or the band holds fewer than 30 points.
    bool NextRegion(const Points& band, Points& region) const;
    // True with the filtered points and the axis when at least 30 normals lie within the
    // distance limit of their plane and the fraction of them does after the refit.
    bool GreatCircleFilter(const Points& region, Points& filtered, float fraction, float limit, float* axis);
    void VerifyRegion(const Points& filtered, const float* axis, float lower, float upper, float spacing,
                      Statistics& stats, std::vector<CObjCylinder*>& cylinders, std::vector<CObjPointCloud*>& clouds);
    // The largest angle around the axis P1 -> P2 that consecutive occupied sectors of 36
    // degrees cover in one slice of height h (0 for an axis without length).
    float RadialCoverage(const Points& points, const float* p1, const float* p2, float radius, float h) const;
    void GrowCylinderRegion(const Points& seeds, Points& grown, const float* p1, const float* p2, float radius,
                            float tolerance) const;

    CTemplatePointCloudFunc<CylDetPoint> m_CloudFunc;
    CCalcFitPlane m_PlaneFit;
    CCalcFitCylinderOld m_CylinderFit;
    CFitMath m_FitMath;

private:
    // Fits a cylinder to the positions: circle across the direction, then refined. 0 or not.
    int FitRegion(const Points& points, const float* direction, float* p1, float* p2, float& radius);
    float AxisDistance(const CylDetPoint& p, const float* p1, const float* p2) const;
};
