#pragma once
// The Plenk module's artefact filter for merged scan clouds: normals averaged over the
// neighbourhood, points of single measurements tested against the quadric fitted to their
// neighbours, and the cloud split into connected parts of which only the large ones stay. The
// point state is the point's weight: merging gives a point the mean weight of the measurements
// it stands for, so a state of 2 or more marks a point confirmed by overlapping scans.
//
// Every neighbour query asks the cloud's own grid (3 x its average point distance, built when
// missing) for the points within the radius whose normal is within 60 degrees of the query
// point's. Every step appends to its destination and recomputes the destination's box; the
// source of a step keeps its points. Command 33236 lives in commands/scanmodules.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CQNLObject;

class CPlenk_FilterArtefacts : public CQNLBase {
public:
    CPlenk_FilterArtefacts() = default;
    ~CPlenk_FilterArtefacts() override = default;

    // The whole chain, with or without the quadric steps as the module options say; 0, or -1
    // when a step fails.
    int FilterCloud(CObjPtCloud* source, CObjPtCloud* destination);
    // The chain without quadrics: normals averaged, single measurements dropped, small parts
    // dropped (SplitLimit of the options).
    int FilterSimple(CObjPtCloud* source, CObjPtCloud* destination);

    // Every point with at least minNeighbours neighbours, its normal the state-weighted sum of
    // theirs normalised (a zero sum stays zero). 0.
    int AverageNormals(CObjPtCloud* source, CObjPtCloud* destination, float radius, int minNeighbours);
    // Every point of state greater than 1. 0.
    int KeepMultiplePoints(CObjPtCloud* source, CObjPtCloud* destination);
    // The points of every connected part (neighbours within the radius) of at least limit
    // points; a negative limit keeps every part of the largest size. The source's states serve
    // as part labels meanwhile and are restored. 0.
    int SplitParts(CObjPtCloud* source, CObjPtCloud* destination, float radius, int limit);
    // Labels everything reachable from the stack with the part number; the points popped.
    int GrowPart(CObjPtCloud* source, int part, std::vector<CQNLPt*>& stack, float radius);
    // Points of state below 2 stay when they have minNeighbours neighbours and pass the quadric
    // test; the others pass (state 0 when the limit is negative). Positions never change. 0.
    int QuadricFilter(CObjPtCloud* source, CObjPtCloud* destination, float radius, int minNeighbours, float limit);
    // 0 when the point lies within the limit of its neighbours' quadric (a negative limit:
    // always, the state becoming trunc(distance x 100)); -1 when it does not or no quadric
    // distance can be measured.
    int ProjectOntoQuadric(const std::vector<CQNLPt*>& neighbours, CQNLPt& point, float limit);

    // Command 33236 "Filter Artefacts" (the selected clouds).
    void FilterArtefacts(const std::vector<CQNLObject*>& selection);

    // The result list of the neighbour queries.
    std::vector<CQNLPt*> m_Neighbours;

private:
    void Neighbours(CObjPtCloud* cloud, const CQNLPt& point, float radius);
};
