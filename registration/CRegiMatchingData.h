#pragma once
// Working data of the registrations onto one fixed reference object (best fit and
// pre-registration by rotation): one record per moving object with its random sample (kept in
// the reference's frame) and its accumulated transform p' = rotation p + translation. Every
// sample is projected onto the reference; all pairs land in row 0 of one (n + 1) x (n + 1)
// match matrix whose index 0 is the reference and index k + 1 record k.
//
// Calling order: PrepareClouds, or PrepareTarget and SetSample per trial; SetSearchRadii; per
// iteration FindProjections, GetMatchMatrix for the solver, ApplySolution; GetTransforms.
//
// Side effects on the reference: a cloud gets every point's state 7 (normal computed on demand
// by the search, then state 8), its average point distance and a grid of 2 average distances;
// a mesh its average edge length and a grid of 2 average edge lengths (small cubes: a query
// near the surface tests few points or triangles).
#include <memory>
#include <vector>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/model/CQNLBase.h"
#include "registration/CQNLMatchMatrixElement.h"
#include "registration/CQNLSampleMotion.h"
#include "registration/CStorePtrMatrix.h"

class CObjPtCloud;
class CQNLObject;
class CQNLTrackedClosest;

class CRegiMatchingData : public CQNLBase {
public:
    struct OneMatchRecord {
        OneMatchRecord() = default;
        OneMatchRecord(OneMatchRecord&&) = default;
        OneMatchRecord& operator=(OneMatchRecord&&) = default;
        virtual ~OneMatchRecord();
        std::unique_ptr<CObjPtCloud> sample;
        float avgPointDistance = -1.0f;
        std::unique_ptr<CMathFloatMatrix> rotation;    // 3 x 3, column by column
        std::unique_ptr<CMathFloatVector> translation; // 3
        CQNLSampleMotion motion; // the sample's accumulated motion, in double
        // The sample's points followed from iteration to iteration by the mesh search (see
        // CQNLCorrespondenceSearch), which forgets them with every new sample.
        std::unique_ptr<CQNLTrackedClosest> tracked;
    };

    CRegiMatchingData() = default;
    ~CRegiMatchingData() override;

    // One record per moving object (cloud or mesh) with a random sample of sampleSize points
    // and the identity transform; the reference is prepared as above. Verbose logs the clouds.
    void PrepareClouds(CQNLObject* reference, const std::vector<CQNLObject*>& moving, int sampleSize,
                       int minPairs, bool verbose);
    // One record without a sample, whose average point distance is given; the reference is
    // prepared as in PrepareClouds. Logs its time whatever verbose says.
    void PrepareTarget(CQNLObject* reference, float avgPointDistance, int minPairs, bool verbose);
    // Record 0's sample becomes a copy of the cloud and its transform the identity.
    void SetSample(const CObjPtCloud& cloud);
    // Search radius of record i = its average point distance x factor.
    void SetSearchRadii(float factor);
    // Pairs of record i's sample on the reference, appended; true with at least minimum pairs.
    bool FindCorrespondences(int record, std::vector<float>& samples, std::vector<float>& targets);
    // Rebuilds row 0 of the match matrix; the total number of pairs, or -1 when no record has
    // enough.
    int FindProjections();
    // Each x, y, z triple minus the centre.
    void BuildMatchVectors(const std::vector<float>& samples, const std::vector<float>& targets,
                           CMathFloatVector& sampleVector, CMathFloatVector& targetVector) const;
    CQNLMatchMatrix* GetMatchMatrix() { return &m_MatchMatrix; }
    // Moves every record's sample by its six solved values (about the centre) and appends the
    // step to its transform.
    void ApplySolution(const CMathFloatVector& solution);
    // 12 floats per record: rotation column by column, then translation.
    void GetTransforms(float* out) const;
    // Draws the samples as markers of the active view (one colour per record).
    void ShowSamples();

    float m_fNormalRadius = 0.0f;
    float m_fDistanceLimit = 0.0f;
    float m_Centre[3] = {0, 0, 0};
    int m_nMinPairs = 3;
    bool m_bVerbose = false;
    std::vector<OneMatchRecord> m_Records;
    CQNLObject* m_pReference = nullptr;
    CQNLMatchMatrix m_MatchMatrix;
    std::vector<float> m_SearchRadii;

private:
    void SizeRecords(int n);
    void PrepareReference(CQNLObject* reference);
    static void ResetTransform(OneMatchRecord& record);
};
