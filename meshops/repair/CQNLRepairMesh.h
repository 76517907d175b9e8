#pragma once
// Mesh repair: the removal of self-intersections. The triangles where the surface pierces
// itself are cut out together with one ring around them, the gaps are closed by hole filling
// (open borders the mesh had before stay open), the neighbourhood of the new vertices is
// smoothed on the surface and small parts are dropped. Callers construct one on the stack.
//
// This is the repair's one operation the program needs so far; the analysis of other defect
// kinds (spikes, small components, small holes) and the repair dialog do not exist here.

#include <vector>

#include "core/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
struct CQNLPt;

class CQNLRepairMesh : public CQNLBase {
public:
    CQNLRepairMesh() = default;
    ~CQNLRepairMesh() override = default;

    // Repairs the self-intersections of the source into the destination (may be the source):
    // deletes the crossing triangles and one ring of triangles around them, fills the gaps,
    // smooths the vertices within three average edge lengths of the new ones (10 passes) and
    // removes the parts with fewer vertices than the limit (negative: all but the largest);
    // repeated (at most five rounds) while the result still crosses itself at fewer places
    // than before. A mesh without self-intersections is copied unchanged. Point states of
    // the surviving vertices are kept; triangle flags are scratch. Returns 0, and how many
    // triangles were deleted is then GetDeletedTriangles(); or -2 when ESC (the progress
    // service's answer, looked at before each round) stopped it: before the first round
    // nothing has changed, later the destination holds the rounds done.
    int RemoveSelfIntersections(CObjTriMesh* source, CObjTriMesh* destination, int smallPartLimit);
    // Triangles deleted by the last RemoveSelfIntersections (0: the mesh was left as it was).
    int GetDeletedTriangles() const { return m_nDeletedTriangles; }

    // Appends to the list every vertex of the mesh that has a point of the cloud within the
    // radius and is not set in skip (one flag per vertex, or null). Builds the cloud's box
    // and neighbour grid (cell 3 x its average point distance).
    void AppendVerticesNear(CObjTriMesh* mesh, CObjPtCloud* cloud, float radius,
                            const std::vector<unsigned char>* skip, std::vector<CQNLPt*>& list);

private:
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
    // Closes the holes of the mesh in place except those whose boundary vertices are for the
    // most part marked in oldBorder (indexed by point state).
    void FillNewGaps(CObjTriMesh* mesh, const std::vector<unsigned char>& oldBorder);

    int m_nDeletedTriangles = 0;
};
