#pragma once
// Mesh repair: the analysis of eight kinds of defect and their removal. The analysis lists the
// triangles of each kind's findings (degenerated, redundant, at non-manifold edges, around
// spikes, at self-intersections, of small components, folded; small holes are only counted)
// and keeps the lists between calls. The removal cuts out the triangles of the findings with a
// ring around them, closes the gaps by hole filling (open borders the mesh had before stay
// open), smooths the neighbourhood of the new vertices on the surface and drops small parts.
// Callers construct one on the stack, or keep one for a dialog's lifetime.
//
// Finding kinds: 1 degenerated, 2 redundant, 3 non-manifold edges, 4 spikes, 5 self-
// intersections, 6 small components, 7 small holes (counted, no list), 8 normal deviation.
// The detections use the triangle flags as scratch (kind 4 and 8 leave -1 / 0, kind 6 the part
// labels); point states are kept.
//
// Sources: CQNLRepairMesh.cpp (self-intersections, the cut-and-fill core, smoothing),
// CQNLRepairMesh_Analysis.cpp (the detections), CQNLRepairMesh_Repair.cpp (the repairs).

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
struct CQNLPt;

class CQNLRepairMesh : public CQNLBase {
public:
    CQNLRepairMesh() = default;
    ~CQNLRepairMesh() override = default;

    // ---- Analysis (CQNLRepairMesh_Analysis.cpp) ----------------------------------------------

    // Takes the mesh (kept for Analyse and Repair; not owned), builds its search grid and edge
    // list when missing, empties every list and runs each kind whose int is 1 (order 1 to 8),
    // writing its count back there. spikeAngle in degrees, small components by area (mm²),
    // small holes by border length (mm). findings receives every current finding.
    void AnalyseAll(CObjTriMesh* mesh, int* kinds[8], float componentArea, float holeLength, float spikeAngle,
                    std::vector<int>& findings);
    // Runs the one kind (1 to 8) on the mesh of the last AnalyseAll and returns its count (0
    // for another number); findings receives every current finding.
    int Analyse(int kind, std::vector<int>& findings, float componentArea, float holeLength, float spikeAngle);
    // Empties the kind's list; findings receives every current finding.
    void ClearFindings(int kind, std::vector<int>& findings);
    // The lists of kinds 1, 2, 3, 4, 5, 6 and 8 in this order (a triangle may repeat).
    void CollectAllFindings(std::vector<int>& findings) const;
    // Triangle flags: 1 on the listed triangles grown by rings over edges, 0 elsewhere; with
    // protectBorder 1 a triangle with a vertex on an open edge is 0 again.
    void MarkFindings(CObjTriMesh* mesh, const std::vector<int>& list, int rings, unsigned char protectBorder);
    // The list of one kind (1 to 8; kind 7 and others: empty).
    const std::vector<int>& GetFindings(int kind) const;

    // The detections: each empties the list, fills it with the triangles of its findings and
    // returns its count. Kind 4's angle in radians, kind 6's area in mm², kind 7's length in mm
    // (kind 7 lists nothing). Edge list (and for kind 5 the search grid) built when missing.
    int FindDegeneratedTriangles(CObjTriMesh* mesh, std::vector<int>& list);
    int FindRedundantTriangles(CObjTriMesh* mesh, std::vector<int>& list);
    int FindNonManifoldEdges(CObjTriMesh* mesh, std::vector<int>& list);
    int FindSpikes(CObjTriMesh* mesh, float angle, std::vector<int>& list);
    int FindSelfIntersectingTriangles(CObjTriMesh* mesh, std::vector<int>& list);
    int FindSmallComponents(CObjTriMesh* mesh, float area, std::vector<int>& list);
    int CountSmallHoles(CObjTriMesh* mesh, float length);
    int FindNormalDeviations(CObjTriMesh* mesh, std::vector<int>& list);

    // ---- Repairs (CQNLRepairMesh_Repair.cpp) -------------------------------------------------

    // Repairs the mesh of the last AnalyseAll in place for the selected kinds (int 1 each, kind
    // order): always the triangles at edges of more than two triangles and single vertex
    // connections; small components removed, small holes filled, degenerated triangles,
    // duplicates and fold-overs mended; spikes and self-intersections cut out and filled in at
    // most five iterations ("** Iteration %d **"). spikeAngle in degrees.
    void Repair(const int selected[8], float componentArea, float holeLength, float spikeAngle);
    // Smooths the source (pyramid filter) into the destination, then cuts out the triangles
    // around spikes sharper than the angle (radians), fills the gaps, smooths the new
    // vertices' neighbourhood and drops parts with fewer vertices than the limit. Returns 0.
    int RemoveSpikes(CObjTriMesh* source, CObjTriMesh* destination, float angle, int smallPartLimit);
    // Cuts the listed triangles with one ring around them (two when the fine-repair flag is 0)
    // out of mesh into the destination (may be the mesh) and fills the gaps that did not exist
    // before; first receives the destination's point count after the cut (the new vertices of
    // the filling follow). Returns the number of triangles cut out.
    int DeleteAndFill(CObjTriMesh* mesh, CObjTriMesh* destination, const std::vector<int>& list, int& first);
    // Smooths on the surface (10 passes) the vertices within three average edge lengths of the
    // points from first on, then removes parts with fewer vertices than the limit (negative:
    // all but the largest) and rebuilds edges and normals. Returns 0.
    int SmoothNewVertices(CObjTriMesh* mesh, int first, int smallPartLimit);
    // Deletes the small components of the mesh of the last AnalyseAll (area in mm²).
    void RemoveSmallComponents(float area);
    // Fills, in place, every hole of that mesh up to the border length (mm).
    void FillSmallHoles(float length);
    // One iteration of Repair's spike and self-intersection removal; done becomes 1 when
    // nothing was left to cut. Returns 0.
    int RepairIteration(int spikes, int selfIntersections, float angle, unsigned char& done);

    // 1: one ring around a finding is cut out (0 would take two).
    int m_nFineRepair = 1;

    // Repairs the self-intersections of the source into the destination (may be the source):
    // deletes the crossing triangles and one ring of triangles around them, fills the gaps,
    // smooths the vertices within three average edge lengths of the new ones (10 passes) and
    // removes the parts with fewer vertices than the limit (negative: all but the largest);
    // repeated (at most five rounds) while the result still crosses itself at fewer places
    // than before. A mesh without self-intersections is copied unchanged. Point states of
    // the surviving vertices are kept; triangle flags are scratch. Returns 0, and how many
    // triangles were deleted is then GetDeletedTriangles(); -1 when the self-intersection
    // search failed (the destination is then a copy of the source); or -2 when ESC (the
    // progress service's answer, looked at before each round) stopped it: before the first
    // round nothing has changed, later the destination holds the rounds done.
    int RemoveSelfIntersections(CObjTriMesh* source, CObjTriMesh* destination, int smallPartLimit);
    // RemoveSelfIntersections with the crossings that touch a spared triangle (one whose three
    // corners all carry the point state) left where they are and not counted: only the surface
    // around the spared part is mended, and LeftClean then means that no other crossing is left.
    int RemoveSelfIntersectionsSparing(CObjTriMesh* source, CObjTriMesh* destination, int smallPartLimit,
                                       int sparedState);
    // Triangles deleted by the last RemoveSelfIntersections (0: the mesh was left as it was).
    int GetDeletedTriangles() const { return m_nDeletedTriangles; }
    // Whether the last RemoveSelfIntersections ended on a search that found no crossing in the
    // destination as it left it (false after a failed or cancelled search, when the rounds
    // stopped making headway or ran out).
    bool LeftClean() const { return m_bLeftClean; }

    // Appends to the list every vertex of the mesh that has a point of the cloud within the
    // radius and is not set in skip (one flag per vertex, or null). Builds the cloud's box
    // and neighbour grid (cell 3 x its average point distance).
    void AppendVerticesNear(CObjTriMesh* mesh, CObjPtCloud* cloud, float radius,
                            const std::vector<unsigned char>* skip, std::vector<CQNLPt*>& list);

private:
    // Triangle flags: -1 on triangles whose largest angle exceeds 160 degrees, 0 elsewhere.
    void FlagNeedles(CObjTriMesh* mesh) const;
    // Deletes the listed triangles (and the points no other triangle uses) in place and
    // rebuilds the edge list.
    static void DeleteListed(CObjTriMesh* mesh, const std::vector<int>& list);
    // Cuts the flagged triangles (one flag per triangle) out of source into destination (may
    // be the source), fills the new gaps and returns the number cut; first receives the
    // destination's point count before the filling. Point states of the kept vertices stay.
    int CutAndFill(CObjTriMesh* source, CObjTriMesh* destination, const std::vector<unsigned char>& cut, int& first);
    // Empties the bar, logs the cancel and answers -2.
    int Cancelled();
    // One round of RemoveSelfIntersections; returns the number of triangles it deleted. The
    // crossing points found are counted into crossingCount; with a crossing limit of 0 or
    // more, a count not below it leaves the mesh alone (the rounds make no headway).
    int RepairRound(CObjTriMesh* source, CObjTriMesh* destination, int smallPartLimit, int crossingLimit,
                    int& crossingCount);
    // Flags (one per triangle) of the triangles to cut out: those holding a piercing edge,
    // those it pierces, and one ring around them. The search grid and edges must exist.
    std::vector<unsigned char> CrossingTriangles(CObjTriMesh* mesh, const CObjPtCloud& crossings);
    // The crossings (piercing edges) that neither leave nor pierce a spared triangle, when a
    // state is spared (m_bSparing); the search grid and edges must exist.
    void DropSparedCrossings(CObjTriMesh* mesh, CObjPtCloud& crossings) const;
    // Adds to the cut the fragments it would leave behind: edge-connected groups of kept
    // triangles whose every corner lies on a cut triangle. They hang in the gap by their
    // vertices only; the filler takes such an outline for no hole, and the gap's patch would
    // run through them (an edge of three triangles where a patch diagonal meets a fragment's
    // side). The edges must exist.
    static void CutOrphanedFragments(const CObjTriMesh* mesh, std::vector<unsigned char>& cut);
    // Closes the holes of the mesh in place except those whose boundary vertices are for the
    // most part marked in oldBorder (indexed by point state).
    void FillNewGaps(CObjTriMesh* mesh, const std::vector<unsigned char>& oldBorder);

    int m_nDeletedTriangles = 0;
    // The point state whose triangles RemoveSelfIntersectionsSparing leaves alone.
    bool m_bSparing = false;
    int m_nSparedState = 0;
    bool m_bLeftClean = false;
    // The mesh of the last AnalyseAll and the finding lists of kinds 1 to 8 (index kind - 1;
    // kind 7's stays empty).
    CObjTriMesh* m_pMesh = nullptr;
    std::vector<int> m_Findings[8];
};
