#pragma once
// The slice-based preparation-line finder: the margin of a scanned stump as one line point in
// each of n radial slices around the stump's vertical axis. The axis is located from a
// horizontal section at a fraction of the stump's height and the cloud moved onto it; the cloud
// is sliced, the profiles ordered and analysed, and up to three trackers (widest points, corner
// points, corner and step points) try to join a closed line; the first that does wins, the third
// falls back to its longest part. The stump can then be cut along tilted planes through the
// line (CTesk_PrepLineFinder_Cut.cpp).
//
// Lengths are given as multiples of the cloud's average point distance. A finder serves one
// call; afterwards its slices stay, in the frame whose axis is the z axis, until it is destroyed.
// Single-threaded; status texts and progress go to the status bar, statistics to the log.

#include <vector>

#include "core/math/CTesk_MathCore.h"
#include "core/model/CQNLBase.h"
#include "meshing/tesk/CTesk_SliceData.h"

class CTesk_PrepLineFinder : public CQNLBase {
public:
    CTesk_PrepLineFinder() = default;
    ~CTesk_PrepLineFinder() override = default;

    // The line of the stump (an owning cloud with its box set) and the stump's points above it.
    // cut and line are empty owning clouds; on success line holds the line points in order round
    // the stump and cut the points above it, both in the stump's coordinates, and the stump is
    // where it was. trackedCount: the sections passed for trackers 1 and 2, else tracker 3's
    // value. False, with "Error in PL-Finding" logged, when no closed line is found, the slicing
    // fails, the count of sections is not positive or the cloud has no spacing.
    bool FindPrepLine(CTesk_PointCloud& stump, CTesk_PointCloud& cut, CTesk_PointCloud& line, float axisBox,
                      float neighbourhood, int sections, float separation, float approxBox, float zCut,
                      int& trackedCount);
    // The slice profiles for meshing: per slice a new owning cloud with copies of its profile
    // points (in the stump's coordinates, top of the stump first) appended to slices and its line
    // index to lineIndices; the caller deletes the clouds. centre receives the axis point and
    // axis the axis direction (0, 0, 1). The stump cloud stays moved onto the axis. False as
    // for FindPrepLine.
    bool FindPrepLineOnSlices(CTesk_PointCloud& stump, std::vector<int>& lineIndices, float* centre, float* axis,
                              float axisBox, float neighbourhood, int sections, float separation, float approxBox,
                              float zCut, std::vector<CTesk_PointCloud*>& slices);

    // The centre of the horizontal section at zCut of the z extent (mean of its points thinned
    // to cells of thinningBox; the origin when the section is empty) and the axis (0, 0, 1).
    void FindAxis(CTesk_PointCloud& cloud, float bandHalfWidth, float thinningBox, float zCut, float* centre, float* axis);
    // Moves the cloud by (-c.x, -c.y, 0) or back, and sets its box to the moved points.
    void MoveToAxis(CTesk_PointCloud& cloud, const float* centre);
    void MoveBack(CTesk_PointCloud& cloud, const float* centre);
    // Slicing, ordering, analysis and the trackers on a cloud whose axis is the z axis; writes
    // the slice files. Lengths in the cloud's units.
    bool RunPipeline(CTesk_PointCloud& cloud, CTesk_PointCloud& line, float bandHalfWidth, int sections,
                     float separation, float approximation, int& trackedCount);

    // ---- Cut (CTesk_PrepLineFinder_Cut.cpp) -------------------------------------------------

    // Copies into cut the stump points on the upper side of their slice's cut plane. False (cut
    // left empty) when no slice has a cut plane of its own.
    bool CutCloud(CTesk_PointCloud& stump, CTesk_PointCloud& cut);
    // The plane through slice i's line point that separates the profile above the line from the
    // profile below, tilted about the line's horizontal tangent (tilt index 0 .. 89, 2 degrees
    // each); flag: the normal points down. False when none separates or the tilt is near vertical.
    bool FindCutPlane(int i, float* normal, bool& flag, int& tilt);
    // The middle of the longest circular run of separating tilts (90 flags); 0 when all separate.
    static int ChooseTilt(const bool* separates);
    // The plane of slice j with the tilt between its neighbours' tilts a and b, the short way.
    void InterpolateCutPlane(int a, int b, int j, float* normal, bool& flag);
    // The slice a stump point belongs to.
    int SliceOfPoint(const CTesk_Point& p) const;

    CTesk_SliceData& GetSliceData() { return m_SliceData; }

private:
    bool Locate(CTesk_PointCloud& stump, CTesk_PointCloud& line, float axisBox, float neighbourhood, int sections,
                float separation, float approxBox, float zCut, float* centre, int& trackedCount);
    // The line point of slice i.
    const CTesk_Point* LinePoint(int i);
    // The normal of slice i's plane at tilt index t (and the slice's line point).
    void TiltedNormal(int i, int t, float* normal);

    CTesk_SliceData m_SliceData;
    CTesk_MathCore m_TeskMath;
};
