#pragma once
// Working data of the simultaneous matching of n clouds and meshes: one record per input
// object with its random sample (kept in the common frame), its transform into the common
// frame and its parameter mask (low byte of the object's scan id); the projections found
// between cloud pairs (n x n, row = target cloud, column = sampled cloud, only row < column);
// and the parts, the connected groups of clouds linked by projections, each with its own match
// matrix for the solver (position 0 of a part, its lowest cloud, stays fixed).
//
// Calling order: PrepareClouds; SetSearchRadii; per iteration FindProjections, BuildParts and
// per part GetPartMatrix, GetPartMasks, the solver, ApplySolution; GetTransforms.
//
// Side effects on the inputs: every cloud point gets state 8 (matching with normals, negative
// tolerance factor) or 7 (normal computed on demand); every object its average point distance
// (mesh: average edge length) and a search grid of 10 average distances.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/math/CQNLQTrafo.h"
#include "registration/CQNLMatchMatrixElement.h"
#include "registration/CQNLSampleMotion.h"
#include "registration/CStorePtrMatrix.h"
#include "registration/MatchingParts.h"

class CMathFloatVector;
class CObjPtCloud;
class CQNLObject;

class CQNLMultiMatchingData : public CQNLBase {
public:
    // The pairs found for one ordered cloud pair, common frame, in the same order.
    using ProjMatrixElement = CQNLMatchProjection;
    struct OneMatchRecord {
        OneMatchRecord() = default;
        OneMatchRecord(OneMatchRecord&&) = default;
        OneMatchRecord& operator=(OneMatchRecord&&) = default;
        virtual ~OneMatchRecord();
        CQNLObject* object = nullptr;
        std::unique_ptr<CObjPtCloud> sample;
        float avgPointDistance = -1.0f;
        int partIndex = -1;
        CQNLSampleMotion motion; // the sample's accumulated motion and transform
        uint8_t mask = 0;
    };
    struct OnePart : CQNLMatchPart {
        std::vector<uint8_t> masks;
    };

    CQNLMultiMatchingData() = default;
    ~CQNLMultiMatchingData() override;

    // Records, samples, grids and centre (mean of the objects' box centres). A negative
    // tolerance factor selects matching with normals; otherwise it is the normal radius as a
    // multiple of the target's average point distance.
    void PrepareClouds(const std::vector<CQNLObject*>& objects, float toleranceFactor, int sampleSize,
                       int minPairs, bool verbose);
    // Search radius (i, j) = average point distance of record i x factor.
    void SetSearchRadii(float factor);
    // Pairs of the sample of cloud a on cloud b, appended (common frame); true with at least
    // minimum pairs.
    bool FindCorrespondences(int a, int b, std::vector<float>& samples, std::vector<float>& targets);
    // Rebuilds the projections: neighbours in list order (closing the ring with more than two
    // clouds) or all pairs. Returns the pairs per found projection (integer division), 0 when
    // none was found.
    int FindProjections(bool singleProjections);
    // Labels cloud i and every cloud linked to it with the part counter; a cloud without a
    // partner gets -1 and the counter stays.
    void LabelPart(int start, int& counter);
    // Rebuilds the parts from the projections; the number of parts (0: no cloud has a
    // partner). Afterwards a record's part index is its position inside its part.
    int BuildParts();
    void BuildMatchVectors(const std::vector<float>& samples, const std::vector<float>& targets,
                           CMathFloatVector& sampleVector, CMathFloatVector& targetVector) const;
    CQNLMatchMatrix* GetPartMatrix(int part) { return m_Parts.at(static_cast<size_t>(part)).matchMatrix.get(); }
    std::vector<uint8_t>* GetPartMasks(int part) { return &m_Parts.at(static_cast<size_t>(part)).masks; }
    // Moves the samples of the part's clouds 1 .. m - 1 by their six solved values (about the
    // centre) and appends each step to the cloud's transform.
    void ApplySolution(int part, const CMathFloatVector& solution);
    // 12 floats per record: rotation column by column, then translation.
    void GetTransforms(float* out) const;
    // Write the projections and the parts to the log (unconditionally).
    void LogProjections();
    void LogParts();
    // Draws the samples as markers of the active view (one colour per record).
    void ShowSamples();

    float m_fToleranceFactor = 0.0f;
    float m_Centre[3] = {0, 0, 0};
    int m_nMinPairs = 3;
    bool m_bVerbose = false;
    std::vector<OneMatchRecord> m_Records;
    std::vector<OnePart> m_Parts;
    CStorePtrMatrix<ProjMatrixElement> m_Projections;
    CStoreMatrix<float> m_SearchRadii;
};
