#pragma once
// Splitting a scanned object along a closed preparation line into the part the line encloses
// (the cap) and the part around it (the jaw).
//
// Region growing (Segment) works on any cloud and line shape: the points within 0.3 mm of the
// line are marked as a band, -1 on one side of the line and +1 on the other (split by the
// line's side direction), and the cloud is flooded from next to the + band; the flood never
// crosses the - band, which is wider than its step. Point states: 0 unmarked, -1/+1 band,
// 1 grown.
//
// The sector classification works in the local frame of a stump (z = the stump axis) with a
// line of one point per angular sector, point k in sector k as the radial slicing gives it: a
// point lies on the cap side (state 1, else 0) when it is on the positive side of its sector's
// side plane (through line point k, normal (P[k+1] - P[k]) x the mean normal of the two points).
// The variants with undercuts also flag the points lying in an undercut region of the stump
// (between the region's tops and exits) with their depth below the region's plane.
//
// Every operation overwrites the point states of the object it works on.

#include "core/model/CQNLBase.h"

#include <vector>

class CObjPtCloud;
class CObjTriMesh;
struct CQNLPt;

class CQNLPLSegmentation : public CQNLBase {
public:
    CQNLPLSegmentation() { m_Neighbours.reserve(1000); }
    ~CQNLPLSegmentation() override = default;

    // Region growing: the grown side is appended to first, every other point to second. 0, or
    // -1 when no seed exists next to the + band (the line misses the cloud, or the band covers
    // everything near it), or on bad input (null objects, a line of fewer than 3 points).
    int Segment(CObjPtCloud* model, CObjPtCloud* line, CObjPtCloud* first, CObjPtCloud* second);
    // Sector classification of the cloud: points on the cap side (state 1) are appended to
    // positive, the others (state 0) to negative. 0, or -1 for a line of fewer than 3 points.
    int SplitCloudBySectors(CObjPtCloud* cloud, CObjPtCloud* line, CObjPtCloud* positive, CObjPtCloud* negative);
    // Per vertex (point) the flag 0/1 of its sector side, plus 2 inside an undercut region
    // with its depth; flags and depths have one zeroed entry per vertex (point). regions holds
    // pairs (tops, exits) as the undercut search gives them. 0, or -1 on bad input (a line of
    // fewer than 3 points, arrays of the wrong size, an odd region list).
    int ClassifyMeshWithUndercuts(CObjTriMesh* mesh, CObjPtCloud* line, const std::vector<CObjPtCloud*>& regions,
                                  std::vector<unsigned char>& flags, std::vector<float>& depths);
    int ClassifyCloudWithUndercuts(CObjPtCloud* cloud, CObjPtCloud* line, const std::vector<CObjPtCloud*>& regions,
                                   std::vector<unsigned char>& flags, std::vector<float>& depths);

    // The sector of the point among n around the z axis (0 on the axis).
    static int SectorOf(const CQNLPt& p, int n);
    // The side planes of the closed line: point k and its side direction (unit, zero when
    // degenerate) per line point.
    static void BuildSideFrames(const CObjPtCloud& line, std::vector<CQNLPt>& frames);
    // Side frames, and per point i the next point P[i+1] with the mean of the unit directions
    // of the segments meeting there as its normal (the tangent there).
    static void BuildLineFrames(const CObjPtCloud& line, std::vector<CQNLPt>& sides, std::vector<CQNLPt>& tangents);

    // ---- Steps (named for the tests) ----------------------------------------------------------
    // The band of half width 0.3 mm along the whole line (the grid of 3 x the cloud's average
    // point distance is built here).
    void MarkPointsAlongLine(CObjPtCloud* cloud, const CObjPtCloud& line);
    // The band along segment AB: unmarked points within 2h of its midpoint, between the plane
    // through A normal to tA and the plane through B normal to tB, at most h from the line AB,
    // get -1 behind the side plane ((p - M) . W < 0) and +1 otherwise. The grid must exist.
    void MarkPointsNearSegment(CObjPtCloud* cloud, const float* A, const float* B, const float* tA, const float* tB,
                               const float* W, float h);
    // The flood from next to the + band: 0, or -1 without a seed.
    int GrowRegion(CObjPtCloud* cloud);
    // The flood step: 3 x the average point distance, at most 0.2 mm.
    static float FloodRadius(float averageDistance);
    // 1 with the depth when the point of sector k lies between the tops and the exits of one
    // of the regions, else 0.
    int FindUndercutDepth(const CQNLPt& p, int k, const std::vector<CObjPtCloud*>& regions, float& depth);
    // True when the tops cloud of c points starting at sector d covers sector k of n.
    static bool RegionCoversSector(int d, int c, int k, int n);

    int m_nSectors = 0;

private:
    void ClassifyBySectors(std::vector<CQNLPt>& points, const CObjPtCloud& line);
    int ClassifyWithUndercuts(std::vector<CQNLPt>& points, CObjPtCloud* line, const std::vector<CObjPtCloud*>& regions,
                              std::vector<unsigned char>& flags, std::vector<float>& depths);
    void MarkUndercuts(const std::vector<CQNLPt>& points, const std::vector<CObjPtCloud*>& regions,
                       std::vector<unsigned char>& flags, std::vector<float>& depths);
    // The side direction of the segment from point l to point l + 1 of a region border.
    static void BorderSide(const CObjPtCloud& border, int l, float* W);

    std::vector<CQNLPt*> m_Neighbours;
};
