#pragma once
// The lower-jaw retention area: a chain of small closed ring tubes lying on the retention
// offset surface around circular openings, one after another along the ridge line; the rings
// of neighbouring centres overlap by 0.25 mm so that, united, they form one lattice.
//
// Create places the ring centres and builds one ring mesh per centre (the preview); the rings
// stay in the object for the assembly. Sizes: a the tube's half-width along the surface, b its
// half-height (x 1.1) along the normal, c the radius of the opening.

#include <vector>

#include "core/CQNLBase.h"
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

    CObjPtCloud m_StopOutline;
    CObjPtCloud m_RingSection;
    // The sizes of the running Create; -1 outside it.
    float m_fA = -1.0f;
    float m_fB = -1.0f;
    float m_fC = -1.0f;
    std::vector<CObjTriMesh> m_Rings;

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
