#pragma once
// Sharp edges (creases where two faces meet) of a scanned point cloud as polylines: a normal
// and a quadric curvature per point, a two-stage percentile threshold on the curvature, edges
// traced through the points of high curvature along the direction in which the two faces at
// the edge meet, and every traced point finally moved onto the intersection line of its two
// faces. Driven step by step by its tool dialog, which keeps one object for its whole life.

#include <memory>
#include <vector>

#include "analysis/CPointCloud.h"
#include "analysis/CTemplatePointCloudFunc.h"
#include "core/math/CFloatHistogram.h"
#include "core/model/CQNLBase.h"

class CObjPointCloud;

class CQNLSharpEdgeDetection : public CQNLBase {
public:
    // A point of the working cloud or of an edge. state: -1 unvisited, -2 rejected as a start,
    // -3 consumed by a traced segment, -4 taken into an edge, -5 start point of an edge.
    struct CurvPoint {
        CurvPoint(float px, float py, float pz) : x(px), y(py), z(pz) {}
        virtual ~CurvPoint() = default;
        float x, y, z;
        float nx = 0, ny = 0, nz = 0;
        float curvature = -1.0f;
        int state = -1;
    };
    using Cloud = CPointCloud<CurvPoint>;

    CQNLSharpEdgeDetection();
    ~CQNLSharpEdgeDetection() override;

    // Appends one point per source point (logs "Cloud: %d points, ").
    void LoadCloud(const CObjPointCloud* source);
    // The working cloud's average point distance (logged).
    float AveragePointDistance();
    // Normals and quadric curvatures within the radius; the curvature histogram (500 classes
    // from 0 to the largest valid curvature) of the valid values.
    void CalcCurvature(float radius);
    // The filtered histogram: 500 classes from the curvature histogram's value at the
    // percentage up to its maximum, with every curvature in that range.
    void FilterHistogram(int percentage);
    float HistogramValue(int percentage) const { return m_Filtered.GetPercentile(percentage); }
    int PointCount() const { return m_pCloud->GetNumPoints(); }
    // Position and curvature of point index; -1 for an index outside the cloud.
    int GetPointInfo(int index, float& x, float& y, float& z, float& curvature) const;

    // Traces new edges through the points whose curvature reaches the threshold and corrects
    // them; returns the point count of the largest edge in the list (0 when it is empty).
    int DetectEdges(float threshold, float trackRadius, float correctionRadius);
    int EdgeCount() const { return static_cast<int>(m_Edges.size()); }
    Cloud* GetEdge(int index) const { return m_Edges[static_cast<size_t>(index)].get(); }
    void ClearEdges() { m_Edges.clear(); }

    Cloud* GetCloud() const { return m_pCloud.get(); }

private:
    // Tracking steps (CQNLSharpEdgeDetection_Tracking.cpp).
    void SelectCandidates(float threshold, Cloud& candidates);
    void TrackEdges(Cloud& candidates, float radius);
    CurvPoint* FindStartPoint(Cloud& candidates, float radius) const;
    // One trace from the current point; copies of the points taken are appended to out.
    void Trace(Cloud& candidates, CurvPoint* previous, CurvPoint* current, float radius,
               std::vector<std::unique_ptr<CurvPoint>>& out, CurvPoint** firstStep);
    CurvPoint* NextEdgePoint(const CurvPoint* previous, const CurvPoint& current,
                             const std::vector<CurvPoint*>& gathered, float radius);
    // The two points within the radius whose normals differ most (their planes are the faces
    // meeting at the edge). 0, or -1 with fewer than 3 usable points.
    int FindSidePlanes(const float* p, const float* normal, float radius, float* Pi, float* ni, float* Pj,
                       float* nj);
    void MarkSegment(Cloud& candidates, const CurvPoint& a, const CurvPoint& b, float radius) const;
    void CorrectEdges(float radius);
    // The foot of p on the intersection line of the two planes. 0, or -1 for nearly parallel
    // planes or a singular system.
    int IntersectThreePlanes(const float* Pi, const float* ni, const float* Pj, const float* nj, const float* d,
                             const float* p, float* out) const;
    // The points of the cloud within the radius (none, after the message, without a grid).
    void Gather(const Cloud& cloud, const float* p, float radius, std::vector<CurvPoint*>& out) const;

    std::unique_ptr<Cloud> m_pCloud;
    CTemplatePointCloudFunc<CurvPoint> m_CloudFunc;
    std::vector<std::unique_ptr<Cloud>> m_Edges;
    CFloatHistogram m_Histogram;
    CFloatHistogram m_Filtered;
};
