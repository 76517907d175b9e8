#pragma once
// One slice of the inlay detections, the inlay-line estimation and the equator calculation,
// kept by value in a vector. A model point p maps to R p + t in the slice's local frame, whose
// z axis is the slice plane's normal; R^T (q - t) takes a local point back. The record owns its
// three clouds (each may be null); it can be moved but not copied.

#include <memory>
#include <vector>

#include "objects/CObjPtCloud.h"

class CQNLPLInlaySlice {
public:
    CQNLPLInlaySlice() = default;
    CQNLPLInlaySlice(CQNLPLInlaySlice&&) = default;
    CQNLPLInlaySlice& operator=(CQNLPLInlaySlice&&) = default;
    virtual ~CQNLPLInlaySlice() = default;

    std::unique_ptr<CObjPtCloud> m_pSection; // raw section points
    std::unique_ptr<CObjPtCloud> m_pProfile; // the thinned, ordered section profile
    float m_Rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // row by row
    float m_Translation[3] = {0, 0, 0};
    std::vector<float> m_Values;      // per profile point (curvature or corner angle)
    std::vector<int> m_Labels;        // per point label; 9 marks the preferred candidate
    CQNLPt m_LinePt;                  // chosen line point; state 0 valid, -1 none
    CQNLPt m_SmoothedPt;              // the line point after smoothing, same meaning
    std::unique_ptr<CObjPtCloud> m_pCandidates; // line candidates
    std::vector<int> m_CandidateLabels;         // one score (kind) per candidate, higher is better
    int m_nType = 0;                  // slice kind: 1 or 2, -1 failed
    float m_fPeakValue = 0.0f;
    int m_nPeakIndex = 0;
};
