#pragma once
// The lower-jaw retention area: a chain of small closed ring tubes lying on the retention
// offset surface around circular openings, one after another along the ridge line; the rings
// of neighbouring centres overlap by 0.25 mm so that, united, they form one lattice.
//
// Create places the ring centres and builds one ring mesh per centre (the preview); the rings
// stay in the object for the assembly. Sizes: a the tube's half-width along the surface, b its
// half-height (x 1.1) along the normal, c the radius of the opening.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CCastRetentionAreaLJ : public CQNLBase {
public:
    // Loads the stop outline (profile 529) and the ring section (530); a missing profile stays
    // empty.
    CCastRetentionAreaLJ();
    ~CCastRetentionAreaLJ() override = default;

    // Clears element and rings, then builds one ring per centre along the smoothed ridge line
    // and appends them all to element (no union). Always 0; a ridge line of fewer than 2 points
    // or not longer than 4a + 2c gives no ring. The surface's edge list and search grid must
    // exist.
    int Create(CObjTriMesh* surface, CObjPtCloud* ridge, CObjTriMesh* element, float a, float b, float c);

    // Centres at arc lengths 2a + c, then every 2a + 2c - 0.25, while d + 2a + c < L; at most
    // one per segment.
    void PlaceRingCentres(const CObjPtCloud* line, std::vector<CQNLPt>& centres) const;
    // The ring about the centre: 25 plane sections through the centre's normal give 50 surface
    // points at distance a + c (in parallel, one pair per plane), swept into a closed tube.
    void BuildRing(const CQNLPt& centre, CObjTriMesh* surface, CObjTriMesh* ring);
    // The two points at arc length R along the section of the surface with the plane through P
    // with normal d, one to each side; 0, or -1 with both states -1.
    int SectionPointsAtDistance(CObjTriMesh* surface, const float* P, const float* d, const float* N, float R,
                                CQNLPt& out1, CQNLPt& out2) const;
    // The closed tube of the section profile (scaled by a, b) along the closed ring polyline
    // lifted a / 40 off the surface; -1 for fewer than 3 points.
    int SweepRingTube(CObjPtCloud* ring, float a, float b, CObjTriMesh* mesh);

    // ---- Assembly (CCastRetentionAreaLJ_Assemble.cpp) -----------------------------------------

    // element = the rings of the last Create united one after the other (their seams remeshed),
    // then joined with the stops (prisms as the dialog builds them: top centre, top rim, bottom
    // centre, bottom rim); the offset body (may be null) loses a cut-out 0.03 mm narrower for
    // every stop that touches the lattice. Each stop's scan id becomes its join mark (1 joined,
    // -1 not). 0 when the rings were united, also when the stops could not be joined (then
    // m_nStopsResult is -1 and the element or the offset body stays without them); -1 when a
    // union of two rings failed (element = the rings united so far). The log's enabled flag is
    // as it was found afterwards.
    int Assemble(CObjTriMesh* element, std::vector<CObjTriMesh>& stops, CObjTriMesh* offsetBody);
    // A stop body: the top loop (outline points already at the top) fanned about its centre,
    // the whole top moved by -length along n as the bottom, and the side wall between them; a
    // closed prism with outward triangles whose vertices are the top centre, the top loop, the
    // bottom centre and the bottom loop.
    static void BuildStopPrism(const CObjPtCloud& topLoop, const float* n, float length, CObjTriMesh* out);
    // Marks the element vertices nearest to the seam points (within 0.05) and remeshes the two
    // rings of triangles around them; the element stays as it was when that fails.
    void ReduceIntersectionArea(CObjTriMesh* element, CObjPtCloud* seams);
    int RemeshSeamArea(CObjTriMesh* element);
    // The stops remeshed, united, joined to the element (only the largest part kept) and cut out
    // of the offset body; 0 or -1.
    int JoinStops(CObjTriMesh* element, std::vector<CObjTriMesh>& stops, CObjTriMesh* offsetBody);
    // Join mark of every stop: 1 when the segment from its top centre to its bottom centre
    // crosses the element, else -1.
    void MarkJoinedStops(CObjTriMesh* element, std::vector<CObjTriMesh>& stops);

    CObjPtCloud m_StopOutline;
    CObjPtCloud m_RingSection;
    // The sizes of the running Create; -1 outside it.
    float m_fA = -1.0f;
    float m_fB = -1.0f;
    float m_fC = -1.0f;
    std::vector<CObjTriMesh> m_Rings;
    // The stops' part of the last Assemble: 0, or -1 when they could not be joined (the
    // caller tells the user).
    int m_nStopsResult = 0;

    // Points per section profile and per ring.
    static constexpr int kRingPoints = 50;

private:
    // Follows one walk across the triangles from the crossed edge (A, B) until a crossing lies
    // farther than R from F or the border ends it: false on an inconsistent step or after 101
    // steps.
    bool WalkSection(CObjTriMesh* surface, int triangle, int A, int B, const float* F, const float* d, float R,
                     std::vector<CQNLPt>& walk) const;
    // The point at arc length R of the walk (the last segment extended when shorter), snapped
    // onto the surface within 1 mm (else it keeps the centre normal N); state 1.
    void PointAtSectionLength(CObjTriMesh* surface, const std::vector<CQNLPt>& walk, float R, const float* N,
                              CQNLPt& out) const;
};
