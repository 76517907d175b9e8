#pragma once
// The swept solid of a bar-shaped construction element (clasp, lower base, connector, finish
// line): a cross-section profile swept along a control curve that lies on the model, scaled
// per control point by a width and a height, tilted per point by an angle (finish lines), and
// closed at both ends by round or flat caps.
//
// Conventions:
// - A control curve is a CObjPtCloud in curve order. Its point states pack the two sizes in
//   micrometres, rounded half away from zero: the height in the low 16 bits, the width value
//   in the high 16 bits (the clasp stores its half width there, the finish line its full
//   width). Its scan id is the profile kind: 0 circle (505), 1 drop (504), 2 narrow ellipse
//   (507), 3 wide ellipse (508), 4 wedge (509), 5 the computed finish-line triangle.
// - Widths and heights are in mm, angles in radians; tilt angles are a float array parallel to
//   the curve.
// - Operations return 0 on success (also when nothing is built) and -1 on failure, and show no
//   messages. The owner sets the cap mode and the limits directly before building.
//
// An object serves one owner (a dialog for its lifetime, or one element of the automated
// construction): the control curve and the angles of the last build stay, so that the sizes of
// the previous build can be read while the next one is prepared.
//
// Sources: CCastVolume.cpp (profiles, control curve, building), CCastVolume_Sizes.cpp (sizes
// along the curve), CCastVolume_Sweep.cpp (sweep path, sections and their mesh).

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjSplineCurve.h"

class CObjTriMesh;

class CCastVolume : public CQNLBase {
public:
    // Profile kinds (the control curve's scan id).
    enum { kCircle = 0, kDrop = 1, kNarrowEllipse = 2, kWideEllipse = 3, kWedge = 4, kFinishLine = 5 };
    static constexpr int kProfileCount = 5;
    // Section point count of the finish-line triangle, and its apex column.
    static constexpr int kFinishLinePoints = 34;
    static constexpr int kFinishLineApex = 21;
    // Points added before and after the control curve by each cap.
    static constexpr int kCapPoints = 10;

    // Empty control curve, the five profiles loaded, round caps, limits at their defaults.
    CCastVolume();
    ~CCastVolume() override;

    // Builds the solid of the source curve (sizes in its states, normals, profile kind in its
    // scan id; one angle per source point, missing entries 0) into out. 0 also for fewer than
    // two source points (out empty); -1 when the control curve cannot be prepared (out empty).
    // With the finish-line profile the apex line is copied into outCurve when one is given.
    int CreateVolume(const CObjPtCloud* source, const std::vector<float>* sourceAngles, CObjTriMesh* out,
                     CObjPtCloud* outCurve);
    // Sizes (mm, mm, rad) at the place of the control curve nearest to the point. The control
    // curve must not be empty.
    void GetSizesAtPoint(const float* point, float& width, float& height, float& angle) const;
    // Sizes at an arc length from the start / from the end of the control curve.
    void GetSizesAtStart(float distance, float& width, float& height, float& angle) const;
    void GetSizesAtEnd(float distance, float& width, float& height, float& angle) const;
    // Writes fixed sizes over a length at one or both ends of the control curve: each point is
    // written, then its distance from the end compared; the walk stops after the first point
    // farther than the length.
    void SetPointSizes(bool atStart, bool atEnd, float length, float width, float height);
    // Changes the sizes around the control point nearest to the point (the centre gets the
    // deltas cut to the limits, its neighbours weighted shares of the cut deltas) and builds
    // the sweep again. Nothing for an empty curve or three zero deltas.
    void AdjustSizesAtPoint(const float* point, float widthDelta, float heightDelta, float angleDelta,
                            CObjTriMesh* out, CObjPtCloud* outCurve);
    // Moves the control curve onto another curve by relative arc length, sizes kept, and
    // builds the sweep again. Nothing unless both curves have more than one point.
    void RebuildAlongCurve(const CObjPtCloud* newCurve, CObjTriMesh* out);

    // Fills the cloud with the "VOLCONTOUR" resource id: every point with zero normal, colour
    // 0xC0C0C0 and state 0, box computed. 0, or -1 with the cloud as it was for an id the
    // program does not hold or bytes that are not 4 + 12 n long.
    static int LoadVolContour(int id, CObjPtCloud* cloud);

    // The distance of two points, and the arc length of every point of a curve from its first.
    static float PointDistance(const CQNLPt& a, const CQNLPt& b);
    static std::vector<float> ArcLengths(const CObjPtCloud& curve);
    // The state word of a width value and a height (mm), and back.
    static int PackSizes(float width, float height);
    static float WidthOf(int state) { return static_cast<float>((static_cast<uint32_t>(state) >> 16) & 0xFFFFu) * 0.001f; }
    static float HeightOf(int state) { return static_cast<float>(static_cast<uint32_t>(state) & 0xFFFFu) * 0.001f; }

    // ---- Steps (public for the tests) ----------------------------------------------------------
    // Resamples the source at 1 mm into the control curve and takes normals, sizes and angles
    // from the source; -1 when a control point finds no source point near it.
    int PrepareControlCurve(const CObjPtCloud* source, const std::vector<float>* sourceAngles);
    // Sweeps the profile along the control curve into out (cleared first).
    void MeshSweep(CObjTriMesh* out, CObjPtCloud* outCurve);
    // The section of the finish-line triangle for height, width and tilt: 34 points (y, z).
    static void FinishLineSection(float height, float width, float angle, std::vector<float>& y, std::vector<float>& z);

    // ---- Members ---------------------------------------------------------------------------------
    int m_nCapMode = 0; // 0 round caps, 1 flat caps
    float m_fMinHeight = 0.5f;
    float m_fMaxHeight = 2.0f;
    float m_fMinWidth = 0.5f;
    float m_fMaxWidth = 2.0f;
    float m_fMinAngle;
    float m_fMaxAngle;
    // The resampled curve with sizes, normals and profile kind.
    CObjPtCloud m_ControlCurve;
    // The tilt angles, one per control point.
    std::vector<float> m_Angles;
    // The profiles 505, 504, 507, 508, 509.
    CObjPtCloud m_Profiles[kProfileCount];
    // Work curve of the interpolation along the sweep.
    CObjSplineCurve m_Spline;

private:
    // The sizes of control point i (mm, mm, rad).
    void SizesOf(int i, float& width, float& height, float& angle) const;
    // The point at an arc length walking from one end of the control curve, and its sizes.
    void PointAtArcLength(float distance, bool fromEnd, float* point) const;
    void SizesAtArcLength(float distance, bool fromEnd, float& width, float& height, float& angle) const;
};
