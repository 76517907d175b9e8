#pragma once
// Artefact filters of the Velt module for scan clouds with normals: normal smoothing, the
// quadric test (points off the quadric of their neighbourhood), pulling marked points towards
// their neighbours along their normals, and keeping the largest connected part; a fixed chain
// of them is the module's artefact filter. Every filter reads one cloud and fills a new one;
// the input cloud's points are never changed. The per-point filters run in parallel; their
// results do not depend on the number of threads.
//
// The point state is read as a weight (normal smoothing, the quadric's weighted mean) and as a
// marker: the quadric and border filters test or move only points of state below 2.
// Commands 33175 to 33180 live in commands/scanmodules/CVeltFilterArtefacts_Commands.cpp.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CQNLObject;

class CVeltFilterArtefacts : public CQNLBase {
public:
    CVeltFilterArtefacts() = default;
    ~CVeltFilterArtefacts() override = default;

    // Filters: 0 with the output filled (its box computed), negative on failure.
    int SmoothNormalsOfCloud(CObjPtCloud* in, CObjPtCloud* out, float radius, int minCount);
    // A negative maximum distance keeps every tested point with int(distance x 100) as state
    // (and state 0 for the untested ones) instead of dropping those farther than it.
    int QuadricFilterCloud(CObjPtCloud* in, CObjPtCloud* out, float radius, int minCount, float maxDist);
    int SmoothBorderOfCloud(CObjPtCloud* in, CObjPtCloud* out, float radius, int minCount, float maxMove);
    int RemoveOutliersOfCloud(CObjPtCloud* in, CObjPtCloud* out, float radius);
    int SmoothAndRemoveOutliers(CObjPtCloud* in, CObjPtCloud* out);
    int FilterArtefactsOfCloud(CObjPtCloud* in, CObjPtCloud* out);

    // Shared steps.
    int WeightedMean(const std::vector<CQNLPt*>& points, float* mean, float* normal);
    // Moves the point to the foot of the neighbours' (weighted) mean on its normal line, at most
    // maxMove; -1 when no mean can be formed.
    int MoveTowardsMean(const std::vector<CQNLPt*>& neighbours, CQNLPt& point, float maxMove, bool weighted);
    // Grows part number 'part' from the stack over the radius; parts holds each point's part
    // (-1 unassigned). The number of points taken from the stack.
    int GrowPart(CObjPtCloud* cloud, int part, std::vector<int>& stack, float radius, std::vector<int>& parts);

    // Commands.
    void FilterArtefacts(const std::vector<CQNLObject*>& selection);
    void SmoothNormals(const std::vector<CQNLObject*>& selection);
    void ShowQuadricFilter(const std::vector<CQNLObject*>& selection);
    void QuadricFilter(const std::vector<CQNLObject*>& selection);
    void RemoveOutliers(const std::vector<CQNLObject*>& selection);
    void SmoothBorderpoints(const std::vector<CQNLObject*>& selection);

    std::vector<CQNLPt*> m_Neighbours;
};
