#pragma once
// The equator of a stump given as a point cloud or a triangle mesh: a closed line around it
// that runs, in every half-plane through the stump axis, through a point where the profile runs
// nearly parallel to the axis and bulges outward.
//
// The object is moved into the axis frame (the stump axis becomes the z axis) and cut by planes
// through the axis into an even number of half-profiles at equal angular steps. Half-profile k
// of 2n lies on the side of (cos phi, sin phi, 0), phi = k pi / n, in its own profile frame:
// x the distance from the axis, y the height, z the distance from the slicing plane. Each
// profile is thinned and ordered (top first), its outward bulges become equator candidates, the
// tracker chooses one per profile, and the chosen points are smoothed around the stump, mapped
// back and laid onto the surface. When tracking fails, a horizontal section 3.5 mm below the top
// serves instead.

#include <functional>
#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLInlaySlice.h"

class CObjTriMesh;
class CQNLObject;

class CQNLCalcEquator : public CQNLBase {
public:
    CQNLCalcEquator() = default;
    ~CQNLCalcEquator() override = default;

    // Framework commands 33219 (debug 0: adds "Axis" and "Equator") and 33224 (debug 1: shows
    // the slices and the equator in the debug viewer and adds nothing).
    void CalcEquatorCommand(const std::vector<CQNLObject*>& selection, int debug);

    // 0 with the equator in world coordinates, -1 when none was found, -2 in mode 1 with the
    // axis-frame data kept for the debug viewer (nothing in world coordinates). The axis point and direction are written once the axis is known, also
    // when a later step fails. The input is not changed (apart from cached distances and boxes).
    int CalcEquatorOfCloud(CObjPtCloud* cloud, CObjPtCloud* equator, float* axisPoint, float* axisDir, int mode);
    int CalcEquatorOfMesh(CObjTriMesh* mesh, CObjPtCloud* equator, float* axisPoint, float* axisDir, int mode);

    // Radial slicing of a cloud in the axis frame into count half-profiles (an odd count gets
    // one more) with the slab half-thickness; slices is resized to that count. -1 when a side of
    // a plane has 2 points or fewer. Uses only the status, progress and log of the context, so
    // any algorithm object can run it on its own behalf. The cloud's states end as 0.
    static int SliceCloud(CQNLBase& context, CObjPtCloud* cloud, int count, float halfThickness,
                          std::vector<CQNLPLInlaySlice>& slices);
    // The same for a mesh in the axis frame (all section contours of a plane joined).
    int SliceMesh(CObjTriMesh* mesh, int count, std::vector<CQNLPLInlaySlice>& slices);

    // Profile top and bottom over the bounding boxes of all half-profiles.
    void GetProfileHeightRange(std::vector<CQNLPLInlaySlice>& slices);
    // Thins, orders and marks the candidates of every half-profile.
    void AnalyzeCloudSlices(CObjPtCloud* cloud, std::vector<CQNLPLInlaySlice>& slices);
    void AnalyzeMeshSlices(CObjTriMesh* mesh, std::vector<CQNLPLInlaySlice>& slices);
    // The candidates of one record from its ordered profile (kind 5 run middles, kind 2 members).
    void FindEquatorCandidates(CQNLPLInlaySlice& slice);
    // 2 when profile point j bulges outward of the chord of its 0.6 mm walks running downwards
    // within 10 degrees of the axis, else 0.
    int TestConvexity(const CObjPtCloud* profile, int j) const;
    static int WalkForward(const CObjPtCloud* polyline, int j, float length);
    static int WalkBackward(const CObjPtCloud* polyline, int j, float length);

    // The tracked points, smoothed, as a closed polyline in the axis frame.
    int BuildEquatorLine(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* equator);
    void SmoothEquatorPoints(std::vector<CQNLPLInlaySlice>& slices, bool keepRadius);
    // Copies the points of the cloud within [zmin + 3, zmax] of its box (the base dropped).
    void CutBottom(CObjPtCloud* cloud, CObjPtCloud* out);
    int FallbackSectionCloud(CObjPtCloud* cloud, float halfThickness, CObjPtCloud* equator);
    int FallbackSectionMesh(CObjTriMesh* mesh, CObjPtCloud* equator);
    void ProjectEquatorOnCloud(CObjPtCloud* cloud, CObjPtCloud* equator);
    void ProjectEquatorOnMesh(CObjTriMesh* mesh, CObjPtCloud* equator);

    int m_nSliceCount = 200;
    float m_fSliceWidthFactor = 2.0f;
    float m_fSamplingFactor = 1.0f;
    float m_fSmoothingLimit = 0.5f;
    bool m_bKeepRadius = false;
    float m_fProfileTop = 0.0f;
    float m_fProfileBottom = 0.0f;

    // Mode 1 keeps the axis-frame data of the last run here for the debug viewer: the work
    // cloud (for a mesh its sampling), the slice array and the equator.
    std::unique_ptr<CObjPtCloud> m_pDebugModel;
    std::vector<CQNLPLInlaySlice> m_DebugSlices;
    CObjPtCloud m_DebugEquator;

private:
    // The analysis loop: order(half-profile, ordered profile) thins and orders each record.
    void AnalyzeSlices(std::vector<CQNLPLInlaySlice>& slices,
                       const std::function<void(CObjPtCloud& half, CObjPtCloud& ordered)>& order);
    // The fallback's last steps: the section resampled to the slice count, counter-clockwise.
    void FinishFallback(const CObjPtCloud& section, float height, CObjPtCloud* equator);
    // Fills the profile frame of a half-profile of azimuth theta.
    static void SetProfileFrame(CQNLPLInlaySlice& slice, float theta);
    // The tracked equator into the equator; false when tracking failed.
    bool TrackEquator(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* equator);
    // Mode 1: keeps the data for the viewer.
    void KeepDebugData(std::unique_ptr<CObjPtCloud> model, std::vector<CQNLPLInlaySlice>& slices,
                       const CObjPtCloud& equator);
};
