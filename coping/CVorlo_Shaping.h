#pragma once
// The shaping function class: it builds coping shape grids (coping/CVorlo_ShapeGrid.h) from a
// crown mesh and a border polyline, ring by ring from the north pole to the border. A ring
// under construction is a CRing: one point per meridian on the mesh surface (position, the
// normal of the mesh triangle that holds it, colour 0xC0C0C0, state = that triangle's index),
// a unit tangent per point (for the pole ring the start direction of the point's meridian) and
// a flag per point: 0 inner, 1 on the mesh border, 2 marked for repair. Lengths are mm.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;
class CQNLObject;

class CVorlo_Shaping : public CQNLBase {
public:
    // Ring point flags.
    enum { kInnerPoint = 0, kBorderPoint = 1, kRepairPoint = 2 };

    class CRing : public CQNLBase {
    public:
        // count default points (position and normal 0, colour 0xC0C0C0, state 0), count x 3 zero
        // tangents and count zero flags, on the mesh (not owned).
        explicit CRing(int count = 0, CObjTriMesh* mesh = nullptr);
        // Rings are kept by value while a shape is built: copied member by member.
        CRing(const CRing& other);
        CRing& operator=(const CRing& other);
        ~CRing() override = default;

        int GetNumPoints() const { return m_Points.GetNumPoints(); }

        // Ring operations (CVorlo_Shaping_Ring.cpp); the mesh needs its edge topology and its
        // search grid. Indices run cyclically around the ring.

        // Fills the tangents: for the pole ring n start directions evenly spaced around the
        // pole normal, otherwise the normalised chord between the points i - k and i + k for
        // the largest k <= halfWindow of non-zero length.
        void CalcTangents(bool poleRing, int halfWindow);
        // Puts p onto the mesh surface (nearest point within 3.0): 0 inside a triangle or moved
        // 0.003 off an inner edge or vertex towards the triangle's centroid, 1 on a border
        // edge, -1 when no triangle is near or the triangle is degenerate (p unchanged).
        int ProjectOnMesh(CQNLPt& p) const;
        // Equal spacing at the same count, each point put back onto the mesh (flag 1 for a
        // point landing on a border edge); -1 at the first point that cannot be put there.
        int Resample();
        // Flags 2 on every vertex with an angle of at most 90 degrees between its neighbours
        // (normals of the neighbours not opposed); the point after a cusp is not tested.
        int FindCusps();
        // Flags 2 on the smaller loop cut off by every pair of crossing segments; returns the
        // number of flag-2 points afterwards.
        int FindSelfIntersections();
        // (start, end) pairs of the maximal runs of points flagged value, end one past the
        // run's last point and not reduced modulo the count; returns the number of runs.
        int FindFlagRuns(int value, std::vector<int>& runs) const;
        // Replaces every flag-2 run and a few context points on each side by a straight
        // bridge resampled along the context points, then puts the bridge onto the mesh.
        int RepairMarkedRuns();
        // Moves one point of the neighbour pair with the most opposed normals onto the mesh
        // crease between them, cast along the mean of the directions arriving at the pair
        // from both sides.
        void SnapToCrease();

        CObjTriMesh* m_pMesh = nullptr;
        CObjPtCloud m_Points;
        std::vector<float> m_Tangents;
        std::vector<int> m_Flags;
    };

    ~CVorlo_Shaping() override = default;

    // The command Build Shape (commands/coping/CVorlo_Shaping_Commands.cpp): asks the Maximum
    // Distance, builds an open shape for every mesh with the border of the same position (the
    // mesh's own border when there is none) and puts its shape mesh into the document.
    void BuildShapes(const std::vector<CQNLObject*>& meshes, const std::vector<CQNLObject*>& borders);

    // ---- Surface services of the ring marching (CVorlo_Shaping_Pole.cpp, _Walk.cpp) ----------
    // The mesh needs its edge topology and its search grid; D is the build's Maximum Distance.

    // The north pole near the position (in and out): the triangle centroid nearest to it, or,
    // where the centroids within 2 D of that one are not flat, the centroid within 4 D whose
    // neighbourhood (2 D) bends least. With a direction, the position first moves to the
    // nearer of the two surface crossings of the line through it along the direction (when
    // the line crosses the surface exactly twice). 0, or -1 when no pole is found.
    int FindNorthPole(CObjTriMesh* mesh, float* position, float D, const float* direction, int& triangle);
    // The mesh's longest border loop, and the border samples: the given border's points (the
    // first left out when poleMode is not 0) when it has more than one, else the mesh border
    // resampled to length / D points (50 .. 300). 0, or -1 when the mesh has no border.
    int SampleBorder(CObjTriMesh* mesh, const CObjPtCloud* border, int poleMode, CObjPtCloud* samples,
                     CObjPtCloud* meshBorder, float D, int& count);
    // Distance of every ring point to the mesh border (closed), divided by the number of rings
    // ceil(max / D) that remain, with the smallest and largest distance.
    void CalcBorderSteps(const CRing& ring, const CObjPtCloud* meshBorder, float D, std::vector<float>& steps,
                         float& minDist, float& maxDist);
    // Walks length over the surface from start (its state the triangle holding it) within the
    // plane through it with normal w, in the direction w x triangle normal: 0 when the length
    // was walked, 1 when the mesh border came first (out on the border), -1 on failure (a
    // vertex in the plane, a triangle not crossed twice, or more than the walk step limit of
    // triangles). out takes the position, the normal and index of the triangle reached.
    int WalkOnSection(CObjTriMesh* mesh, const CQNLPt& start, const float* w, float length, CQNLPt& out);

    // ---- Open shape building (CVorlo_Shaping_Build.cpp, _Border.cpp) -------------------------

    // Builds the open shape grid of the mesh into shape: the north pole (pole mode 0: searched
    // from the top centre of the mesh's box; 1: from the border's first point; else the
    // border's first point put onto the mesh is the pole and the others are the samples), then
    // rings marched towards the mesh border, each moving every point by its border step, and
    // with border samples the fill-in rings and the samples as the margin ring (filled in from
    // the pole ring itself when the pole lies within two spacings of them). 0, -1 on any
    // failure, or kQnlStopped when ESC was pressed at a ring (shape then unspecified).
    int BuildShape(CObjTriMesh* mesh, const CObjPtCloud* border, int poleMode, CObjPtCloud* shape, float D);
    // Assigns the border points (valid: state >= 0) to ring entries: runs of consecutive valid
    // border points, each placed forwards or backwards at the cheapest free offset. assignment
    // gets one entry per ring point: a border index, -1 for a ring point with a negative
    // state, -2 for an entry left free. -1 when the ring has fewer valid points than the
    // border, either has none, or a run finds no place.
    int MatchBorderToRing(const CObjPtCloud* ring, const CObjPtCloud* border, std::vector<int>& assignment);
    // The free offset of the ring where the run fits best: summed squared distances, plus a
    // penalty for every pair of neighbouring links that come too close (would cross). -1 when
    // no offset is free.
    int FindBestRunOffset(const CObjPtCloud* ring, const std::vector<const CQNLPt*>& run,
                          const std::vector<int>& assignment, double& cost);
    // Reorders the border ring to the matching against the ring (unassigned entries get
    // state -1); unchanged when the matching fails.
    void ReorderBorderRing(const CRing& ring, CRing& borderRing);
    // Appends the fill-in rings between the last ring and the border ring, then the border
    // ring itself; returns the number of steps d (fill-ins d - 1), or -1 when a fill-in point
    // cannot be put onto the mesh. Fill-in point i of a meridian lies at i / d of the way
    // along the meridian's way over the surface to its border point (SectionTowards), put
    // onto the mesh; d = ceil(the longest way / D), so that no step exceeds D along it.
    int FillIntermediateRings(std::vector<CRing>& rings, const CRing& borderRing, float D);
    // Slides the meridians of the last rings along their rings towards their border samples
    // (the border ring matched to the last ring): each point of the last ring to the ring's
    // place nearest its sample, the slides smoothed until the points keep their order, the
    // rings before it by a share falling to none over as many rings as the largest slide has
    // spacings (the pole ring and the first kept), each point put back onto the mesh. Returns
    // the rings slid (0 when none, or no slide keeps the order).
    int SlideTowardsSamples(std::vector<CRing>& rings, const CRing& borderRing);
    // The fill-in rings and the border ring appended (with border samples), the rings put
    // into the shape grid and the grid untangled: the crossings left, or -1 on failure.
    int FillAndUntangle(CObjTriMesh* mesh, std::vector<CRing>& rings, const CRing& borderRing, bool hasSamples,
                        CObjPtCloud* shape, int M, float D);
    // The way over the mesh from the point `from` to `to`: the mesh section within the plane
    // through both that holds from's normal, its points step apart from `from` up to the one
    // nearest `to` (walked at most twice their distance, or to the mesh border), then `to`
    // itself. A straight line put onto the mesh by nearest points leaves out, and across
    // neighbouring meridians folds over, a bend between the two (a coping running out onto
    // its margin); points along the section keep their order. Just the two ends (the straight
    // line) when no walk can start (no triangle, or `to` straight along from's normal), and
    // where the section is more than half as long again as the straight line: a groove or
    // ridge that narrow the rings cannot follow, and the line bridges it.
    std::vector<CQNLPt> SectionTowards(CObjTriMesh* mesh, const CQNLPt& from, const CQNLPt& to, float step);

    // ---- Mending a crossed shape (CVorlo_Shaping_Untangle.cpp) -------------------------------

    // Where the open shape grid of M meridians and R rings (on the mesh) crosses itself as
    // meshed, the points round each crossing are smoothed over the grid and put back onto the
    // mesh, the pole and the margin ring held, in rounds that widen the neighbourhood, until
    // nothing crosses or the rounds bring no fewer; the grid with the fewest crossings is kept.
    // Returns the crossings left, or -1 when the grid cannot be meshed.
    int UntangleShape(CObjTriMesh* mesh, CObjPtCloud* shape, int M, int R);

    // ---- Closed shapes (CVorlo_Shaping_Closed.cpp) ------------------------------------------

    // Builds the closed shape of the mesh from two poles (the border's first two points with
    // polesFromBorder, else the top and bottom centre of the mesh's box): the mesh split
    // along the mid-line halfway between them, an open shape on each half towards it, the
    // halves joined and the seam smoothed. 0, or -1 (shape then unspecified).
    int BuildTwoPoleShape(CObjTriMesh* mesh, const CObjPtCloud* border, int polesFromBorder, CObjPtCloud* shape, float D);
    // The closed line halfway between poles A and B round the mesh (from 16 planes through
    // the axis) and the mesh split along it: the part round A into first, the rest into
    // second, the projected line into midLine. 0, or -1.
    int SplitAtMidLine(CObjTriMesh* mesh, const float* A, const float* B, CObjPtCloud* midLine, CObjTriMesh* first,
                       CObjTriMesh* second);
    // Appends to the first shape the rings of the second from its second last down to its
    // first, each taken backwards from the meridian nearest the first shape's last ring, so
    // that the two halves meet at their common last ring (stored once).
    void JoinShapes(CObjPtCloud* first, const CObjPtCloud* second);
    // Smooths rings a .. b of the shape (each with a ring before and after it) in n passes:
    // every point to the mean of its 3 x 3 grid neighbourhood, put back onto the mesh; points
    // where the neighbourhood's normals are opposed stay. Nothing outside 0 < a <= b <= R - 2.
    void SmoothRings(CObjTriMesh* mesh, CObjPtCloud* shape, int a, int b, int iterations);

    // One triangle of a walk: the current triangle, the vertices of the edge it was entered
    // by with their plane distances, the walking point and the length walked so far.
    struct CSectionStep {
        int triangle = -1;
        int a = -1, b = -1;
        float ea = 0.0f, eb = 0.0f;
        float X[3] = {0, 0, 0};
        float walked = 0.0f;
    };
    // Crosses the current triangle: -1 when the plane leaves it through none of the other two
    // edges (or hits its third vertex), 2 when the length ends inside it, 1 when it leaves it
    // across a border edge, 0 when the walk goes on in the neighbour.
    int NextSectionPoint(CObjTriMesh* mesh, CSectionStep& step, const float* c, const float* w, float length) const;

    // Summed lengths between consecutive points (an open polyline).
    static float PointerPolylineLength(const std::vector<const CQNLPt*>& points);

    // Length of the diagonal of the union of the two objects' bounding boxes.
    static float UnionBoxDiagonal(const CQNLObject* a, const CQNLObject* b);

    // The most triangle steps one surface walk may take: 0 until a build sets it to M + 50.
    int m_nWalkStepLimit = 0;
};
