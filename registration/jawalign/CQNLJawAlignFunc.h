#pragma once
// Jaw alignment by part pairs: an additional scan that lies in the jaw scans' coordinate
// system and overlaps a buccal scan is cut into parts, as is the buccal scan; every pair of an
// additional part and a buccal part is aligned, refined with the whole additional scan and
// scored by how much of it then lies on the buccal scan. The best pair's placement, refined
// once more, becomes the additional scan's placement, by which the commands move the jaw
// scans. Also the distances of meshes to reference meshes along a view direction.
//
// The commands (Segment Scans, Align Jaw, Align Parts Evaluation, Evaluate Alignment) are in
// commands/registration/CQNLJawAlignFunc_Commands.cpp; they also make the display objects of
// a search from the parts it keeps.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLObject;
class CObjPtCloud;
class CObjTriMesh;

struct PartPairResult {
    int additional = 0;
    int buccal = 0;
    float distance = 0.0f; // root mean square distance
    int count = 0;         // corresponding points
};

class CQNLJawAlignFunc : public CQNLBase {
public:
    CQNLJawAlignFunc() = default;
    ~CQNLJawAlignFunc() override;
    CQNLJawAlignFunc(const CQNLJawAlignFunc&) = delete;
    CQNLJawAlignFunc& operator=(const CQNLJawAlignFunc&) = delete;

    // Appends the scan's parts, largest first, without the small ones (fewer than 500 points
    // or 20 scan lines); the caller owns them.
    void SegmentScan(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& parts);
    // The moving cloud moved by the placement source's placement, against the reference
    // cloud: the root mean square distance to the nearest reference points within the
    // radius and their number.
    void CalcRmsDistance(CQNLObject* placement, CObjPtCloud* moving, CObjPtCloud* reference, float radius,
                         float& distance, int& count);
    // The pair search. Mode 0 none, 1 the best pair wanted for display, 2 every part wanted for
    // display and every pair of at least 50 points recorded (with the best pair in the members).
    // 0 with the additional scan's placement set; -1, the placement unchanged, when a scan
    // yields no parts or no pair reaches 50 corresponding points. The parts stay in
    // m_AdditionalParts and m_BuccalParts until the next search.
    int FindBestPartPair(CObjTriMesh* additional, CObjTriMesh* buccal, int mode);
    // One value per vertex of the measured meshes (mesh after mesh): the distance to the first
    // hit on the references (merged when several) of a ray cast from the vertex moved by
    // offset along the direction back against it, minus the offset; 0 where the ray misses.
    int CalcDistances(const std::vector<CObjTriMesh*>& measured, const std::vector<CObjTriMesh*>& references,
                      float offset, const float* direction, std::vector<float>& values);

    // ---- Commands (commands/registration/CQNLJawAlignFunc_Commands.cpp) --------------------

    void SegmentScans(const std::vector<CQNLObject*>& selection);
    void AlignJaw(const std::vector<CQNLObject*>& additional, const std::vector<CQNLObject*>& jaws,
                  const std::vector<CQNLObject*>& buccal);
    void AlignPartsEvaluation(const std::vector<CQNLObject*>& additional, const std::vector<CQNLObject*>& buccal);
    // The part displays of the last mode-2 search side by side: the view turned to the best
    // buccal part, every other object hidden, the parts labelled "A%d" and "B%d" and the
    // buccal ones moved beside the additional ones along the camera's right axis.
    void ShowPartPairs();
    void EvaluateAlignment(const std::vector<CQNLObject*>& measured, const std::vector<CQNLObject*>& references);

    // The pairs that reached 50 points in the last mode-2 search, in the order tried.
    std::vector<PartPairResult> m_RelevantPairs;
    int m_nBestAdditional = -1;
    int m_nBestBuccal = -1;
    float m_fBestDistance = -1.0f;
    int m_nBestCount = 0;
    // The parts of the last search (owned).
    std::vector<CObjPtCloud*> m_AdditionalParts;
    std::vector<CObjPtCloud*> m_BuccalParts;

private:
    void DeleteParts();
};
