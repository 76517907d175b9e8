#pragma once
// The connector between two crowns: a bar of elliptic section (area pi rx ry) from the face of
// one crown that looks towards the other to the face of the other that looks back. Its borders
// are the section, enlarged by the transition, projected onto the two crowns along the line
// between the picked points; its middle is the plain section, bent so that each of its points
// lies level with the middle of its two border points; every profile is a cubic spline from
// border to middle to border that leaves each crown along the crown's surface. The tube is
// open at both crowns (the dialog closes it on OK).
//
// Border and middle curves have 100 points each; point i of every curve belongs to one profile.
// The normal of a border point holds its side vector (in the crown surface, across the border).

#include <vector>

#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CCastConnector {
public:
    static constexpr int kSectionPoints = 100;
    static constexpr float kInside = 0.005f;
    static constexpr float kMaxGrowth = 8.0f;
    static constexpr int kControlMarks = 8;
    static constexpr float kProfileSpacing = 0.025f;
    static constexpr int kMinProfilePoints = 5;
    static constexpr float kReprojectRadius = 0.2f;
    // The longest handle of a profile's end tangent (along its side vector). Where a crown's
    // face lies oblique to the axis, the section's border on it reaches millimetres behind the
    // middle on one side, and there the side vector points far off the chord to the middle: a
    // handle a third of that chord long bent the profile back towards the axis, so that on a
    // low section the profiles of its top and bottom crossed (the tube crossed itself). An
    // ordinary connector's end chords are shorter than three handles and keep their handles.
    static constexpr float kMaxEndHandle = 0.3f;
    // How far behind the deepest point of an end ring its extension into the crown ends.
    static constexpr float kEndDepth = 0.1f;
    // The stretch along the axis of a profile where the crowns overlap (see Build).
    static constexpr float kMinProfile = 0.2f;

    // Every crown gets its average edge length, its search grid of that cell size, its pick
    // flag and its list index as scan id (one crown per iteration, in parallel).
    static void PrepareCrownGrids(const std::vector<CObjTriMesh*>& crowns);

    // The connector between the crowns of the two picked points (their states index the crown
    // list) into the mesh, which the caller has emptied: control curve 1 on the crown of point
    // 1, control curve 2 on the crown of point 0, the middle section, the tube. -1 when both
    // points lie on one crown, a border cannot be projected or the tube crosses itself (the
    // mesh stays empty, the curves may be partly rewritten; m_nFailure and m_nFailedPick say
    // why).
    int Build(CObjTriMesh* mesh);
    // Build; where the section does not fit at the picks, the nearest place where it fits at
    // its size along the crowns' line (m_bCrownAxis): that line through the picks' middle,
    // then moved across itself by up to SearchReach (rings of kSearchStep, kSearchDirections
    // directions each), the picks moved onto the crowns where the section's middle meets them
    // (m_fShift says how far across). -1 with the picks, the failure and the failed section
    // of the first attempt back.
    int BuildNearPicks(CObjTriMesh* mesh);
    // How far BuildNearPicks moves the crowns' line across itself: half the larger extent of
    // the two crowns across the line (their facing sides span that far), at least
    // kSearchReach. Picks seen from the lingual or the buccal side lie at the corners of the
    // facing sides, where the embrasure opens and the gum rises between the teeth; the part of
    // the facing sides that holds the section may lie towards their middle, half a molar's
    // width (5 to 6 mm) from the corner. At most kMaxSearchReach, which bounds the search's
    // work on crowns of any size.
    static float SearchReach(const CObjTriMesh& crown0, const CObjTriMesh& crown1, const float across[2][3]);
    // The largest section of the radii's aspect that fits near the picks (BuildNearPicks),
    // smaller than the current one by kShrink of its area at a time while each radius stays at
    // least minRadius: true with its radii and how far from the picks it fits. Nothing of the
    // connector changes.
    bool LargestFit(float minRadius, float& rx, float& ry, float& shift);
    static constexpr float kSearchReach = 4.0f; // the least reach of the search (SearchReach)
    static constexpr float kMaxSearchReach = 8.0f;
    static constexpr float kSearchStep = 0.25f;
    static constexpr int kSearchDirections = 16;
    static constexpr float kShrink = 0.9f;
    float m_fShift = 0;
    // The connector's axis: false, the line between the picks; true, the line between the
    // middles of the two crowns' boxes. Picks seen from the lingual or the buccal side lie on
    // the crowns' corners next to each other, and the line between them runs across the arch
    // far more than along it; BuildNearPicks then takes the crowns' line (and keeps it for the
    // connector it built).
    bool m_bCrownAxis = false;
    // The section projected along the unit direction onto the crown into the border (emptied
    // first): 5 micrometres inside the first surface each ray meets, the hit triangle's normal
    // as normal; then the control marks and side vectors. -1 when a ray misses, -2 when a border
    // segment is more than 8 times its section segment. With missed, the section points whose
    // rays pass the crown (at the depth of the crown's nearest hit) and those that start or end
    // a segment that grew too long (where they meet the crown) are appended to it.
    static int ProjectSectionOntoCrown(const CObjPtCloud& section, const float* direction, CObjTriMesh& crown,
                                       CObjPtCloud& border, CObjPtCloud* missed = nullptr);
    // Replaces the normals of the closed border by its side vectors (tangent x normal),
    // smoothed by a closed mean filter of 11 points, 3 passes.
    static void SetBorderSideVectors(CObjPtCloud& border);
    // An edited control curve re-sampled to 100 even points into the working border, starting
    // at the point nearest to the border's old first point; each point within 0.2 mm of the
    // crown takes its nearest triangle's normal and goes 5 micrometres inside; side vectors.
    static void RebuildBorder(const CObjPtCloud& curve, CObjTriMesh& crown, CObjPtCloud& border);
    // Appends the tube between the borders through the middle section to the mesh: one spline
    // profile per index of max(5, mean gap / 0.025) points, leaving each border along its side
    // vector (handle at most kMaxEndHandle), closed round, open at the crowns.
    static void BuildTubeMesh(const CObjPtCloud& a, const CObjPtCloud& b, const CObjPtCloud& middle,
                              CObjTriMesh* mesh);
    // The open tube made by BuildTubeMesh (kSectionPoints profiles) closed into out for
    // finishing. The tube leaves each crown along the crown's surface, so a fill spanning a
    // border itself would run beside the tube's first rings and cross them. Each end is
    // therefore carried on straight along the line between the picked points into its crown,
    // to a plane square to that line kEndDepth behind the end's deepest point, and the flat
    // ring there is filled (hole filling, local fairing, no refinement: a flat ring needs no
    // inner points, and refining could fold one triangle over another). The join with the
    // crown is left to the Boolean operations that follow. -1 (out untouched) when the mesh is
    // no such tube or a ring cannot be filled.
    int CloseTube(const CObjTriMesh& tube, CObjTriMesh* out) const;

    // Why the last Build gave no connector: the picks lie on one crown, or the enlarged section
    // does not fit on the crown of m_nFailedPick (0 or 1): a ray of it passes the crown (the
    // section reaches over the crown's edge), or part of it falls on a surface far behind the
    // facing side.
    // Or the crowns overlap where picked: along the axis from the first pick to the second, the
    // section meets the second crown, on the average, no farther than the first, so the
    // connector would run from one crown back into the other.
    // Or the tube crosses itself: where the crowns overlap or stand so close that the border
    // points of neighbouring profiles come apart unevenly along the axis, profiles cross (the
    // finished connector would cross itself).
    enum EFailure { kBuilt = 0, kSameCrown, kSectionPastCrown, kSectionBehindFace, kCrownsOverlap, kTubeCrosses };
    int m_nFailure = kBuilt;
    int m_nFailedPick = -1;
    // Where the last Build failed on a crown: the enlarged section as it stood between the
    // picks, and the points of the crown's place it misses (see ProjectSectionOntoCrown);
    // empty after a build and for the other failures.
    CObjPtCloud m_FailedSection;
    CObjPtCloud m_Missed;

    // The crowns (borrowed; grids prepared) and the two picked points.
    std::vector<CObjTriMesh*> m_Crowns;
    CObjPtCloud m_Picked;
    float m_fRadiusX = 0.618f;
    float m_fRadiusY = 1.03f;
    float m_fTransition = 0.3f;
    // Control curve 1 lies on the crown of picked point 1, control curve 2 on that of point 0.
    CObjPtCloud m_Curve1;
    CObjPtCloud m_Curve2;
    CObjPtCloud m_Border1;
    CObjPtCloud m_Border2;
    CObjPtCloud m_Middle;

private:
    // The rigid frame of the connector: local z along the line between the points, local y
    // the world's z laid across it (another perpendicular when the line is vertical).
    void Frame(float* R, float* t, float* axis) const;
    // The first step of CloseTube: the tube with both ends carried into the crowns, still open.
    int ExtendEndsIntoCrowns(const CObjTriMesh& tube, CObjTriMesh* out) const;
};
