#pragma once
// Two scans of one prepared tooth compared: the stump (the surface without wax) and the wax-up
// (the same stump carrying the wax model). Both coincide where there is no wax. The wax-up is
// registered onto the stump over their common region, a mesh is cut free of every triangle close
// to a second mesh, and the wax shell is cut out of the pair and closed into one mesh.
//
// Triangle flags mark the working sets: -1 "remove" (dropped by CObjTriMesh::CopyUnmarkedTo), 0
// "keep". Every proximity test looks only at the triangles of the second mesh whose flag is 0 and
// needs that mesh's search grid. Result meshes are existing, empty meshes that the calls fill;
// all operations return 0 or -1. Sources: CPlenk_WaxUpDiff.cpp (proximity, subtraction,
// alignment), CPlenk_WaxUpDiff_Difference.cpp (the wax shell). The commands 33344, 33444 and
// 33341 live in commands/scanmodules/CPlenk_WaxUpDiff_Commands.cpp.

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;
struct CQNLMeshTri;

class CPlenk_WaxUpDiff : public CQNLBase {
public:
    CPlenk_WaxUpDiff() = default;
    ~CPlenk_WaxUpDiff() override = default;

    // ---- Proximity (CPlenk_WaxUpDiff.cpp) ------------------------------------------------------

    // 1 when the triangle of A lies within the distance (mm) of a flag-0 triangle of B, by the
    // approximate triangle distance (corners and centroids) or the distance of a corner or the
    // centroid from the other's face, else 0; the distance takes in the rounding of float
    // positions, so a triangle lying on another is near it at any distance. Candidates are the
    // triangles of B whose closest point lies within R + distance of the triangle's centroid, R
    // its largest corner distance from the centroid. B's search grid must exist. Only reads:
    // several threads may ask at once.
    int IsTriangleNearMesh(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B, float distance);
    // As IsTriangleNearMesh, counting only triangles of B whose face normal lies within the
    // angle whose cosine is the limit of the triangle's face normal, allowing for the rounding
    // of normals computed from float corners (a limit of 1 takes the triangle's copy).
    int IsTriangleNearMeshWithNormal(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B, float distance,
                                     float cosLimit);

    // ---- Subtraction and alignment (CPlenk_WaxUpDiff.cpp) ------------------------------------

    // The result becomes A refined to edges of 2 x its average edge length without every triangle
    // near B (distance mm, normals within the angle in radians), then without the parts of fewer
    // than minPartSize vertices. The refinement divides A's edges and cuts each triangle into
    // pieces on its own face, each carrying the triangle's face normal, so that a copy of A
    // (or a part of one) takes every piece at any distance and angle. B's flags are used as
    // they are. 0, or -1 when nothing is left.
    int SubtractMesh(CObjTriMesh* A, CObjTriMesh* B, CObjTriMesh* result, float distance, float normalAngle,
                     int minPartSize);
    // The result becomes the whole wax-up moved by the rigid best fit of its part within the
    // distance (mm) of the stump onto the stump; logs "Overlap: %f%%\n" and the registration
    // result. The stump's flags become 0. -1 when less than a fifth of the wax-up lies on the
    // stump or the registration fails.
    int AlignWaxUpTo(CObjTriMesh* waxUp, CObjTriMesh* stump, CObjTriMesh* result, float distance);

    // ---- The wax shell (CPlenk_WaxUpDiff_Difference.cpp) ----------------------------------------

    // The result becomes the closed shell around the wax: the part of the refined wax-up that
    // does not lie on the stump and the part of the refined stump that the wax-up does not show,
    // each cut out along its smoothed border, joined by a strip of width 0.75 x distance and with
    // the seam smoothed. The result holds the wax part's vertices first. 0, or -1 when a step
    // fails (the result is then not to be used).
    int CalcWaxUpDifference(CObjTriMesh* waxUp, CObjTriMesh* stump, CObjTriMesh* result, float distance);
    // The result becomes the part of A connected over edges to the triangle at A's highest vertex
    // (largest z) whose triangles are not near B (distance mm); near triangles stop the growth.
    // A's flags end -1 outside the part and 0 inside, B's flags 0. 0, or -1 when the part is
    // empty (the top triangle itself is near B).
    int GrowPartSurface(CObjTriMesh* A, CObjTriMesh* B, CObjTriMesh* result, float distance);
    // The result becomes the inner side of the mesh split along the part's longest border, that
    // border smoothed (median of 3, mean of 5) and resampled to 200 points, then with the edges
    // shorter than half its average edge length collapsed. 0, or -1 when the part has no border
    // or the split or the collapse fails.
    int CutAlongPartBorder(CObjTriMesh* mesh, CObjTriMesh* part, CObjTriMesh* result);
    // The result becomes the mesh's longest border loop (each point's state the corner code
    // 3 x triangle + corner of its vertex). 0, or -1 with the result unchanged when the mesh has
    // no border.
    int GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* result);
    // Smooths the vertices along both borders of the stitched mesh (the wax part's first, the
    // stump part's behind the wax part's vertices). 0, or -1 when a part has no border.
    int SmoothSeam(CObjTriMesh* waxPart, CObjTriMesh* stumpPart, CObjTriMesh* stitched);
    // The result becomes a copy of the mesh in which every listed vertex stands at the mean of its
    // one-ring in the mesh (all means from the mesh's unchanged positions, so order and repeats
    // do not matter; indices outside the mesh are passed over). 0.
    int SmoothVertices(CObjTriMesh* mesh, const std::vector<int>& vertices, CObjTriMesh* result);

    // ---- Commands (commands/scanmodules/CPlenk_WaxUpDiff_Commands.cpp) --------------------------

    // 33344 "Align Wax-Up": the wax-ups of stage 1 (the first one) onto the first stump of stage 2.
    void AlignWaxUp(const std::vector<CQNLObject*>& waxUps, const std::vector<CQNLObject*>& stumps);
    // 33444 "Mesh Subtraction": the mesh without its triangles close to the subtrahend.
    void MeshSubtraction(CQNLObject* mesh, CQNLObject* subtrahend);
    // 33341 "Wax-Up": the wax shell between the first wax-up of stage 1 and the first stump of
    // stage 2.
    void WaxUpDifference(const std::vector<CQNLObject*>& waxUps, const std::vector<CQNLObject*>& stumps);

private:
    static constexpr double kStraightAngle = 3.14159265358979323846;
    // The normal angle of a proximity test without normal test.
    static constexpr double kNoNormalTest = -1.0;
    // The refined work copy holds at most this many triangles per triangle of A (and at least
    // the minimum); a finer one is refined with longer edges until it fits.
    static constexpr int64_t kRefinedTrianglesPerTriangle = 4;
    static constexpr int64_t kRefinedTrianglesMin = 1000000;

    // The proximity test shared by both forms: normalAngle (radians) the largest angle between
    // the face normals, kNoNormalTest none; ownNormal the triangle's normal when it carries one
    // (else its face normal from its corners).
    int NearMesh(const CQNLMeshTri* triangle, CObjTriMesh* A, CObjTriMesh* B, float distance, double normalAngle,
                 const float* ownNormal) const;
    // Every triangle of the mesh flagged by the proximity test: nearFlag where it is near B,
    // the other flag elsewhere; with carriedNormals the triangles' stored normals are theirs.
    // Runs in parallel; the flags do not depend on the thread count.
    void FlagNearTriangles(CObjTriMesh* mesh, CObjTriMesh* B, float distance, double normalAngle, int nearFlag,
                           bool carriedNormals);
    // The work copy of SubtractMesh: A with its edges divided to 2 x its average edge length and
    // each triangle cut on its own face into pieces that carry its face normal (the points never
    // move). 0.
    static int RefineOnItsFaces(CObjTriMesh* A, CObjTriMesh* work);
    // B's search grid with cubes of 3 x its average edge length (kept when it has that size).
    static void PrepareSearchGrid(CObjTriMesh* B);
};
