#pragma once
// The Plenk module's cloud generation: merging registered scans (overlapping measurements
// collapse into their weighted mean), sampling a cloud to about one point per radius and
// smoothing it along the normals the points had before. The point state is the point's weight
// throughout. The sampling and the constrained smoothing also serve the Velt module, without
// its normal filter. Commands 33235, 33237 and 33238 live in
// commands/scanmodules/CPlenk_ToolsCommands.cpp.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CQNLObject;

class CPlenk_Tools : public CQNLBase {
public:
    CPlenk_Tools() = default;
    ~CPlenk_Tools() override = default;

    // Appends to the destination one weighted mean per cluster: the points (all clouds, list
    // order) inside the cylinder of radius r and half length h along a not yet visited seed's
    // normal whose normals are within 60 degrees of it. Logs "DoMergeScansEx: len = %f\n".
    // Returns 0.
    int DoMergeScansEx(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* destination, float r, float h);
    // Appends one mean point per not yet visited seed: the points within the radius whose
    // normals are within 60 degrees of the seed's. Returns 0.
    int SampleCloudOf(CObjPtCloud* source, CObjPtCloud* destination, float radius);
    // The destination becomes the source smoothed (neighbours within the radius and 60 degrees,
    // HC Laplacian steps) with every point kept on its source normal within the limit; then
    // normals and states become neighbourhood means. Returns 0, or kQnlStopped when the user
    // pressed ESC (the destination is then to be dropped).
    int SmoothCloudOf(CObjPtCloud* source, CObjPtCloud* destination, float radius, int iterations, float limit);

    // The shared forms: normalFilter off takes every point within the radius. The smoothing
    // moves the progress bar over its iterations and looks for ESC after each: false when the
    // user pressed it (the destination holds a part of the work).
    static void SampleWithin(CObjPtCloud* source, CObjPtCloud* destination, float radius, bool normalFilter);
    static bool SmoothAlongNormals(CObjPtCloud* source, CObjPtCloud* destination, float radius, int iterations,
                                   float limit, bool normalFilter);

    // Commands (the selected objects).
    void MergeScans(const std::vector<CQNLObject*>& selection);
    void SampleCloud(const std::vector<CQNLObject*>& selection);
    void SmoothCloud(const std::vector<CQNLObject*>& selection);
};
