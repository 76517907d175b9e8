#pragma once
// Alignment of in-ear scan meshes: one scan onto reference meshes by a pure translation from
// ray hits (samples of the scan cast along a direction onto the references, kept where the
// surfaces face the same way within 45 degrees), several scans one after the other, or all
// at once by a simultaneous best fit. The commands (Align 33403, Align Meta 33421, Best-Fit
// Matching 33428) are in commands/registration/CQNLInEar_Commands.cpp.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLObject;
class CObjPtCloud;
class CObjTriMesh;

class CQNLInEarAlign : public CQNLBase {
public:
    CQNLInEarAlign() = default;
    ~CQNLInEarAlign() override = default;

    // For every sample: the nearer hit along or against the direction on the reference mesh
    // (its search grid built); a pair (the sample into samplesOut, the hit into hits) where
    // the hit triangle's normal lies within 45 degrees of the sample's.
    void FindRayHits(CObjPtCloud* samples, CObjTriMesh* reference, CObjPtCloud* samplesOut, CObjPtCloud* hits,
                     const float* direction);
    // count random samples of the scan (repeatable) cast onto the merged references.
    void CastRays(CObjTriMesh* scan, const std::vector<CObjTriMesh*>& references, int count, const float* direction,
                  CObjPtCloud* samplesOut, CObjPtCloud* hits);
    // The translation that moves the scan's samples onto their hits. placementOnly: the
    // destination is a copy of the scan with that placement, its points unmoved; else the
    // scan moved. 0, or -1 for fewer than 10 pairs or a failed fit.
    int AlignScan(CObjTriMesh* scan, const std::vector<CObjTriMesh*>& references, int count, const float* direction,
                  CObjTriMesh* destination, bool placementOnly);
    // All scans matched at once (their 0.1 mm samples); one new moved mesh per scan in
    // results. 0, or -1 (no results) when the matching fails.
    int MatchAllScans(const std::vector<CObjTriMesh*>& scans, std::vector<CObjTriMesh*>& results);

    void Align(CObjTriMesh* scan, const std::vector<CQNLObject*>& references);
    void AlignMeta(const std::vector<CQNLObject*>& selection);
    void BestFitMatching(const std::vector<CQNLObject*>& selection);
};
