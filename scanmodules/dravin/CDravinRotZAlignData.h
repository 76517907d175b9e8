#pragma once
// Working data of the camera-displacement estimate of one turntable scan set: one record per
// scan (its average point distance, its part position and the displacement h), the point
// pairs found between scans whose angles differ by at most 45 degrees (n x n, element (i, j)
// for destination i < source j: the hits on the destination first, the moved source points
// second), and the parts of scans linked by pairs, each with its match matrix (not centred;
// built for the parts log).
//
// Calling order: PrepareClouds, FindProjections, LogProjections, BuildParts, LogParts, then
// SetDeltaH / GetDeltaH. The scans are only read; each may keep the average point distance
// and the neighbour grid computed for it.
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "registration/MatchingParts.h"

class CDravinRotZAlignData : public CQNLBase {
public:
    struct OneMatchRecord {
        virtual ~OneMatchRecord() = default;
        CObjPtCloud* cloud = nullptr;
        float avgPointDistance = -1.0f;
        int partIndex = -1;
        float deltaH = 0.0f;
    };
    using OnePart = CQNLMatchPart;
    // The pairs of one scan pair, in the same order.
    // targetPoints: hits on the destination scan; samplePoints: moved points of the source scan.
    using ProjMatrixElement = CQNLMatchProjection;

    CDravinRotZAlignData() = default;
    ~CDravinRotZAlignData() override = default;

    void PrepareClouds(const std::vector<CObjPtCloud*>& scans, int pairsPerPair, float radiusFactor,
                       const float* direction);
    // Every pair i < j, source j onto destination i; all values appended to the list in
    // order.
    void FindProjections(std::vector<float>& values);
    void LogProjections();
    int BuildParts();
    void LabelPart(int start, int& counter);
    void LogParts();
    void SetDeltaH(float h);
    float GetDeltaH() const { return m_Records.empty() ? 0.0f : m_Records.front().deltaH; }

    // The pairs of source s on destination t; true with at least one pair.
    bool ProjectPair(int source, int destination, std::vector<float>& sourcePoints, std::vector<float>& hits,
                     std::vector<float>& values);
    // T(theta_s - theta_t) (source into destination frame) and the moved direction (R - I) d.
    void GetPairTransform(int source, int destination, float* rotation, float* translation, float* moved) const;
    void SampleCloud(const CObjPtCloud* source, CObjPtCloud* sample);
    // The surface point of the destination along +-direction from the point (the nearer of
    // the two whose normal agrees with the reference normal); false when neither exists.
    bool PickAlongDirection(CObjPtCloud* destination, const float* point, const float* normal,
                            const float* direction, float lineRadius2, float normalRadius, float minCos, float* hit);

    float m_fRadiusFactor = 0.0f;
    int m_nPairsPerPair = 0;
    float m_Direction[3] = {0, 0, 0};
    CObjPtCloud m_SampleCloud;
    CObjPtCloud m_WorkCloud;
    bool m_bVerbose = true;
    std::vector<OneMatchRecord> m_Records;
    std::vector<OnePart> m_Parts;
    CStorePtrMatrix<ProjMatrixElement> m_Projections;
};
