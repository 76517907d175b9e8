#pragma once
// Detection of straight, thin structures in a point cloud without a seed: a line region starts
// at every point no line has claimed yet and grows over neighbours within the search radius
// that lie within the maximum distance of the current line (re-estimated after every accepted
// point); regions with enough points get a fitted segment. Of those lines the largest group of
// mutually parallel ones (within 10 degrees, either direction) is kept, aligned to one common
// direction and extent. Lengths in mm. Point marks in the states: 0 free, 1 claimed or reached.

#include <vector>

#include "analysis/detection/DetectRegion.h"
#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CQNLObject;

class CQNLDetectLine : public CQNLBase {
public:
    class COneRegion : public QnlDetect::CRegionPoints {
    public:
        void AddPoint(CQNLPt* p);
        // The direction of largest spread of the accepted points.
        void UpdateDirection();
        void Reset();
        // Squared distance of q from the line through the mean along the direction.
        float Distance2(const CQNLPt& q) const;

        QnlDetect::CScatter m_Scatter;
        float m_Direction[3] = {0, 0, 0};
    };

    CQNLDetectLine() = default;
    ~CQNLDetectLine() override = default;

    // The framework command "Detect Lines" on the selected point clouds.
    void DetectLinesCommand(const std::vector<CQNLObject*>& selection);

    // The kept lines (six values each: segment start and end) and their region clouds (new
    // objects the caller owns). 0, or -1 with both lists empty when no line, more than 100
    // lines or no two parallel lines were found.
    int DetectParallelLines(CObjPtCloud* cloud, float searchRadius, float initialRadius, int minPoints,
                            float maxDistance, std::vector<float>& lines, std::vector<CObjPtCloud*>& clouds);
    // Every line with at least minPoints points, in the order of their seeds. 0, or -1 (nothing
    // found) when the cloud has no point spacing.
    int DetectLines(CObjPtCloud* cloud, float searchRadius, float initialRadius, int minPoints, float maxDistance,
                    std::vector<float>& lines, std::vector<CObjPtCloud*>& clouds);
    // 0, or -1 when the region holds fewer than 2 points. Rejected points are freed again, and
    // region points too far from the final line leave the region.
    int Grow(CObjPtCloud* cloud, float searchRadius, float maxDistance, COneRegion& region);

    std::vector<CQNLPt*> m_Stack;
    std::vector<CQNLPt*> m_Neighbours;
    std::vector<CQNLPt*> m_Rejected;
};
