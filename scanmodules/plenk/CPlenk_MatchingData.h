#pragma once
// Working data of one Plenk simultaneous matching of scans: per scan its accumulated transform
// (a CQNLQTrafo) and its range of the one shared sample cloud, the pairs found between every
// two scans under their current transforms (element (j, k), j < k: target scan j, sampled scan
// k), the pairs active in the last full pass, and the parts with their centred match matrices.
// A correspondence needs a target normal within 60 degrees of the sample's (dot >= 0.5). The
// scans themselves never move: only the samples follow the applied solutions (their normals
// stay as sampled); the scans get their average point distance and a neighbour grid of 10
// average distances.
//
// Calling order: PrepareClouds, SetSearchRadii; per iteration FindProjections (a full pass
// every tenth iteration, the active pairs in between), BuildParts and per part GetPartMatrix,
// the solver, ApplySolution; GetTransforms at the end.
#include <vector>

#include "core/math/CQNLQTrafo.h"
#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "registration/CQNLSampleMotion.h"
#include "registration/MatchingParts.h"

class CMathFloatVector;
class CQNLObject;

class CPlenk_MatchingData : public CQNLBase {
public:
    struct OneMatchRecord {
        virtual ~OneMatchRecord() = default;
        CObjPtCloud* cloud = nullptr; // null for an object that is not a point cloud
        float avgPointDistance = -1.0f;
        int partIndex = -1;
        CQNLSampleMotion motion; // the sample's accumulated motion and transform
        int sampleStart = 0; // the scan's first point in the shared sample cloud
        int sampleCount = 0;
    };
    using OnePart = CQNLMatchPart;
    // The pairs of one scan pair in common coordinates: on the target first, the samples second.
    using ProjMatrixElement = CQNLMatchProjection;

    CPlenk_MatchingData() = default;
    ~CPlenk_MatchingData() override = default;

    // Records, centre, samples and grids; minimum pairs = the given value, 3 below 4.
    void PrepareClouds(const std::vector<CQNLObject*>& objects, int samples, int minPairs, bool verbose);
    // (i, j) := average point distance of scan i x factor.
    void SetSearchRadii(float factor);
    // A full pass (keepActive false: every pair, the active flags set anew) or the active
    // pairs only. The average pairs per stored element, 0 when none.
    int FindProjections(bool keepActive);
    // The pairs of source k's samples on target j, appended; true with at least the minimum.
    bool FindCorrespondences(int source, int target, std::vector<float>& samples, std::vector<float>& targets);
    void LogProjections();
    int BuildParts();
    void LabelPart(int start, int& counter);
    void LogParts();
    CQNLMatchMatrix* GetPartMatrix(int part) { return m_Parts.at(static_cast<size_t>(part)).matchMatrix.get(); }
    // Moves the samples of the part's scans 1 .. m - 1 by their six values (rotation
    // Rz Ry Rx about the centre) and puts the step after their transforms.
    void ApplySolution(int part, const CMathFloatVector& solution);
    // 12 floats per record: rotation column by column, then translation.
    void GetTransforms(float* out) const;
    // The number of point clouds in no part (each is a group of its own).
    int UnmatchedClouds() const;

    float m_Centre[3] = {0, 0, 0};
    int m_nMinPairs = 3;
    bool m_bVerbose = false;
    std::vector<OneMatchRecord> m_Records;
    std::vector<OnePart> m_Parts;
    CStorePtrMatrix<ProjMatrixElement> m_Projections;
    CStoreMatrix<float> m_SearchRadii;
    CStoreMatrix<int> m_ActivePairs;
    int m_nActiveThreshold = 9;
    CObjPtCloud m_SampleCloud;
};
