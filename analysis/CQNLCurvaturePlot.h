#pragma once
// Curvature of every point of a point cloud for the curvature plot: normals by plane fits of
// the neighbours within a radius, curvature from the change of the normals, five smoothing
// passes, and two 500-class histograms of the values (all valid values; the values above a
// percentile) from which the plot reads its colour thresholds.

#include <memory>
#include <vector>

#include "analysis/CPointCloud.h"
#include "analysis/CTemplatePointCloudFunc.h"
#include "core/math/CFloatHistogram.h"
#include "core/model/CQNLBase.h"

class CObjPointCloud;

class CQNLCurvaturePlot : public CQNLBase {
public:
    // A point of the plot: position, normal, curvature (-1 = not valid) and its neighbours.
    struct CurvPoint {
        CurvPoint(float px, float py, float pz) : x(px), y(py), z(pz) { neighbours.reserve(25); }
        float x, y, z;
        float nx = 0, ny = 0, nz = 0;
        float curvature = -1.0f;
        std::vector<CurvPoint*> neighbours;
    };

    CQNLCurvaturePlot();
    ~CQNLCurvaturePlot() override;

    // Appends one plot point per cloud point (logging the cloud's name, size and average
    // point distance) and returns the cloud's average point distance.
    float LoadCloud(CObjPointCloud* cloud);
    // Curvatures with radius r, 5 smoothing passes and the histogram of the valid values
    // (of every value, over -1 to 0, when none is valid).
    void Calculate(float r);
    // Rebuilds the range histogram over the values from the percent-percentile up.
    void FilterHistogram(int percent);
    float HistogramValue(int percent) const { return m_Histogram.GetPercentile(percent); }
    float SmoothedHistogramValue(int percent) const { return m_RangeHistogram.GetPercentile(percent); }
    // Position and curvature (-1 = none) of point index; -1 for an index outside the cloud.
    int GetPointInfo(int index, float& x, float& y, float& z, float& curvature) const;
    int PointCount() const { return m_pCloud->GetNumPoints(); }

    CPointCloud<CurvPoint>* GetCloud() const { return m_pCloud.get(); }

private:
    // Initialises h over [lower, upper] with 500 classes and adds every value in that range.
    void FillHistogram(CFloatHistogram& h, float lower, float upper) const;

    std::unique_ptr<CPointCloud<CurvPoint>> m_pCloud;
    CTemplatePointCloudFunc<CurvPoint> m_CloudFunc;
    CFloatHistogram m_Histogram;
    CFloatHistogram m_RangeHistogram;
};
