#pragma once
// The base (floor) of an inlay cavity whose opening faces +z: a planar region grown on the
// cavity floor, its border as the base curve, the region's plane centre and its upward normal.
//
// The floor is searched by a 7 x 7 grid of vertical probes around the centre of the horizontal
// section at 60 % of the height, spanning 30 % of the box in x and y. A probe counts when the
// surface it meets lies at least 1 mm below the top and faces up (within 30 degrees), and the
// planar region grown from there (25 degrees) holds at least 100 points, does not reach within
// 1 mm of the top and faces up. Of the regions of similar closeness to the section centre
// (within 10 %), the one with more points wins.

#include <functional>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;
struct CQNLPt;

class CQNLPLInlayTools : public CQNLBase {
public:
    CQNLPLInlayTools() = default;
    ~CQNLPLInlayTools() override = default;

    // ---- Axis of a cavity (CQNLPLInlayTools_Axis.cpp) ------------------------------------------
    // The axis: at the cloud's centre mark (a one-point cloud of its name in group "Partial"),
    // the normal of the plane fitted to the points within the radius; without a mark, found
    // automatically. 0, or -1. "Finding axis..." while it runs, "Ready" after.
    int FindAxis(CObjPtCloud* cloud, float radius, float* centre, float* direction);
    // The upward normal of the plane through the points closer than the radius to the centre
    // (more than 2 needed): 0, or -1. The centre stays.
    int FitAxisAtPoint(CObjPtCloud* cloud, float radius, const float* centre, float* direction);
    // The point with the steepest upward normal within 2 mm of the point nearest to the centre
    // of the footprint (the cloud seen from above, thinned to 1 mm), then RefineAxis.
    int FindAxisAuto(CObjPtCloud* cloud, float* centre, float* direction);
    // The plane region grown from the point nearest to the centre: with at least 10 points its
    // upward normal and mean position replace direction and centre (0); otherwise -1 and both stay.
    int RefineAxis(CObjPtCloud* cloud, float* centre, float* direction);

    // The base of a cavity scanned as a cloud: the cloud thinned to factor x its point distance
    // (negative: 2.5), the floor region's border smoothed into the base curve. 0, -1 (no floor)
    // or the failing border search's code. "Finding Base..." while it runs, "Ready" after.
    int FindBaseInCloud(CObjPtCloud* cloud, CObjPtCloud* curve, float* centre, float* direction, float factor);
    // The same on a mesh: the longest border of the floor region thinned (runs closer than
    // factor x the average edge length, negative: 0.5, merged into their mean).
    int FindBaseInMesh(CObjTriMesh* mesh, CObjPtCloud* curve, float* centre, float* direction, float factor);
    // The framework command "Find Base": per selected cloud or mesh a "Base curve" (red closed
    // polyline) and a "Base dir" line from the centre along the direction, in one undo step.
    void FindBaseCommand(const std::vector<CQNLObject*>& selection);

    // ---- Steps ------------------------------------------------------------------------------
    // The centre (x, y) of the box of the horizontal section at 0.6 zmax + 0.4 zmin: 0, or -1
    // when the plane meets nothing.
    int FindSectionCentre(CObjPtCloud* cloud, float& x, float& y);
    int FindSectionCentre(CObjTriMesh* mesh, float& x, float& y);
    // The floor region: the cloud's region points with their heights smoothed by local planes
    // (x and y kept), or the mesh's region mesh; the region plane's centre and normal. 0, or -1.
    int FindBaseRegionInCloud(CObjPtCloud* cloud, CObjPtCloud* base, float* centre, float* direction);
    int FindBaseRegionInMesh(CObjTriMesh* mesh, CObjTriMesh* base, float* centre, float* direction);

    // The best region so far of the probes and the choice among them.
    struct CBaseChoice {
        int points = 0;          // 0: none yet
        float closeness = 0.0f;  // smallest horizontal distance of a region point from the centre
        // True when the region of the point count and closeness becomes the best.
        bool Offer(int count, float near);
    };
    // A region grown at one probe: its points, its plane, and how to keep it as the best.
    struct CProbeRegion {
        const std::vector<CQNLPt>* points = nullptr;
        float centre[3] = {0, 0, 0};
        float normal[3] = {0, 0, 1};
        std::function<void()> keep;
    };
    // Grows the region at the probe from the top point O: false when the probe does not count.
    using GrowAtProbe = std::function<bool(const float* O, CProbeRegion& region)>;
    // The 7 x 7 probes and the choice of the best region (kept, its plane into centre and
    // direction): 0, or -1 when no probe counts.
    int RunProbes(const CQNLObject& object, float cx, float cy, const GrowAtProbe& grow, float* centre,
                  float* direction);
    // The probe positions around the section centre, i outer, j inner.
    static void ProbePosition(int i, int j, float cx, float cy, float dx, float dy, float& x, float& y);
};
