#pragma once
// Cleans scanned point clouds before they are meshed: a constrained Laplacian smoothing that
// moves every point only along its locally fitted normal through its scanned position, and the
// removal of small clusters (outliers). The cluster split is the point-cloud toolbox's own
// (CQNLPtCloudFunc::SplitIntoClusters), so every caller sees the same clusters.
//
// The algorithms run on the calling thread's data; the neighbour search and the smoothing
// passes are parallel and give the same result on any thread count.

#include <vector>

#include "core/model/CQNLBase.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"

class CObjPtCloud;
class CQNLObject;

class CVorlo_NoiseFilter : public CQNLBase {
public:
    ~CVorlo_NoiseFilter() override = default;

    // dst becomes a copy of src whose points are smoothed in `iterations` passes over the
    // neighbourhoods of `radius` (mm) found once on the scanned positions. A point whose plane
    // fit succeeded gets the fitted normal and state 1 and moves only along the line through its
    // scanned position along that normal; the others keep their scanned position and get state
    // -1. quiet 0 shows the steps in the status bar and the passes on the bar, and ESC stops
    // them: kQnlStopped (dst then to be dropped); 0 otherwise.
    int SmoothCloud(CObjPtCloud* src, CObjPtCloud* dst, float radius, int iterations, unsigned char quiet);
    // Appends one new point list per cluster (points joined by chains of steps no longer than
    // radius) in the order of their first points; every point of the cloud ends with state 0.
    void SplitIntoClusters(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& clusters, float radius);
    // Appends the points of every listed cloud, in list order, to dst.
    void MergeClouds(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* dst);
    // dst receives the points of the clusters with at least minPoints points; logs
    // "%d parts >= %d points\n". With keepLargest the minimum taken is never more than the
    // largest cluster's size, so that the cloud's main part always stays (outlier removal
    // never empties a cloud smaller than the minimum). Returns the minimum taken.
    int RemoveSmallParts(CObjPtCloud* cloud, CObjPtCloud* dst, float radius, int minPoints, bool keepLargest = false);

    // Commands (commands/coping/CVorlo_NoiseFilter_Commands.cpp).
    // Smooth Laplace (33366): dialog 402, SmoothCloud on every selected point list, group
    // "Smoothed".
    void SmoothLaplace(const std::vector<CQNLObject*>& selection);
    // Remove Outliers (33365): dialog 337, RemoveSmallParts on every selected point list, group
    // "Outliers removed".
    void RemoveOutliers(const std::vector<CQNLObject*>& selection);

private:
    // The toolbox that grows the clusters (its neighbour list is the region growing's scratch).
    CQNLPtCloudFunc m_CloudFunc;
};
