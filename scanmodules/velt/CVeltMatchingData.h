#pragma once
// Working data of one simultaneous matching run of Velt scans: per scan its random sample and
// accumulated transform, the projections of each scan's sample onto the other scans, the parts
// (connected groups of scans with their match matrices) and the per-pair search radii.
//
// Unlike the framework's multi-cloud data the scans themselves stay where they are: only the
// samples move, with the accumulated transform of their scan. Each unordered pair is projected
// one way, the later scan's sample onto the earlier scan (element (j, k), j < k). Only pairs
// that overlapped well at the first iteration are projected again later. Rotations turn about
// the common centre, the mean of the scans' box centres. The scans' points are not changed;
// each scan gets its average point distance and a neighbour grid of 10 average distances.
//
// Calling order: PrepareClouds, SetSearchRadii; per iteration FindProjections, BuildParts and
// per part GetPartMatrix, the solver, ApplySolution; SetSearchRadii again at the level change;
// GetTransforms at the end.

#include <memory>
#include <vector>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/model/CQNLBase.h"
#include "registration/CQNLMatchMatrixElement.h"
#include "registration/CQNLSampleMotion.h"
#include "registration/CStorePtrMatrix.h"
#include "registration/MatchingParts.h"

class CObjPtCloud;
class CQNLObject;

class CVeltMatchingData : public CQNLBase {
public:
    struct OneMatchRecord {
        OneMatchRecord();
        OneMatchRecord(OneMatchRecord&&) = default;
        OneMatchRecord& operator=(OneMatchRecord&&) = default;
        virtual ~OneMatchRecord();
        CObjPtCloud* cloud = nullptr; // null for a scan that is not a point cloud
        std::unique_ptr<CObjPtCloud> sample;
        float avgPointDistance = 0.0f;
        int partIndex = -1;
        std::unique_ptr<CMathFloatMatrix> rotation;
        std::unique_ptr<CMathFloatVector> translation;
        CQNLSampleMotion motion; // the sample's accumulated motion, in double
    };
    // The part's match matrix and its scans (the first is the reference, which stays).
    using OnePart = CQNLMatchPart;
    // The pairs of one projection in the common frame: feet on the target, the source's
    // sample points that produced them.
    using ProjMatrixElement = CQNLMatchProjection;

    CVeltMatchingData() = default;
    ~CVeltMatchingData() override;

    // Records, samples (sampleSize points of each cloud at random), grids and centre; minimum
    // pairs = overlap minimum but at least 3, pair threshold = trunc(30 x sample size / 100).
    void PrepareClouds(const std::vector<CQNLObject*>& scans, int sampleSize, int overlapMinimum, bool verbose);
    // Radius of every projection onto scan i = factor x its average point distance.
    void SetSearchRadii(float factor);
    // Projects the pairs (all at the first iteration, which also sets the overlap flags; the
    // flagged ones later). The average pair count per stored projection, 0 when none.
    int FindProjections(bool first);
    // The feet of source k's sample on target j, appended to the lists; true with at least the
    // minimum pairs.
    bool FindCorrespondences(int source, int target, std::vector<float>& samples, std::vector<float>& feet);
    int BuildParts();
    void LabelPart(int start, int& counter);
    CQNLMatchMatrix* GetPartMatrix(int part) { return m_Parts.at(static_cast<size_t>(part)).matchMatrix.get(); }
    // The two lists minus the centre, into vectors as long as the lists.
    void CentrePointLists(const std::vector<float>& samples, const std::vector<float>& feet,
                          CMathFloatVector& sampleVector, CMathFloatVector& footVector) const;
    // Moves the samples of the part's scans 1 .. m - 1 by their six values (translation, then
    // angles about x, y, z; rotation Rz Ry Rx about the centre) and adds the step to their
    // accumulated transforms: R := D R, t := D t + d.
    void ApplySolution(int part, const CMathFloatVector& solution);
    // 12 floats per record: rotation column by column, then translation.
    void GetTransforms(float* out) const;
    void LogProjections();
    void LogParts();

    float m_Centre[3] = {0, 0, 0};
    int m_nMinPairs = 3;
    int m_bVerbose = 0;
    std::vector<OneMatchRecord> m_Records;
    std::vector<OnePart> m_Parts;
    CStorePtrMatrix<ProjMatrixElement> m_Projections;
    CStoreMatrix<float> m_SearchRadii;
    CStoreMatrix<int> m_OverlapFlags;
    int m_nPairThreshold = 0;
};
