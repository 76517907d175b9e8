#pragma once
// Clip and offset of a scanned surface: a mesh is cut along a closed curve through its vertices
// into an inner and an outer mesh (the inner the smaller by area), and an inner mesh is
// thickened into a closed shell towards an outer one.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CTrevo_Main : public CQNLBase {
public:
    CTrevo_Main() = default;
    ~CTrevo_Main() override = default;

    // Framework command 33529 "Clip Mesh": the curve (second selection) and the mesh.
    void ClipMeshCommand(CObjPtCloud* curve, CObjTriMesh* mesh);
    // Framework command 33530 "Offset Mesh": the inner mesh, then the outer one.
    void OffsetMeshCommand(CObjTriMesh* inner, CObjTriMesh* outer);

    // Cuts the mesh along the curve: 0 with both parts, -1 when a curve point lies farther than
    // 0.1 mm from every vertex, a chain vertex has no triangle, the chain cannot be joined over
    // the mesh, or the curve does not separate the mesh (one part would be empty).
    int ClipMesh(CObjPtCloud* curve, CObjTriMesh* mesh, CObjTriMesh* inner, CObjTriMesh* outer);

    // Thickens the inner mesh into a closed shell: each vertex offset by factor x its distance to
    // the outer mesh along its normal, the border by the wall thickness, a transition zone of
    // the width blending the two; smoothing 1 sharpens the offset surface. 0, -1 on a failed
    // step, -2 when the inner mesh intersects itself.
    int OffsetMesh(CObjTriMesh* inner, CObjTriMesh* outer, float factor, float transition, float wall,
                   int smoothing, CObjTriMesh* result);
    // Closes the notches of the longest border: a corner of at most the angle whose triangle
    // faces the vertex normal's side is filled, up to the number of passes; out gets the mesh
    // with the new triangles. 0, -1 without a border.
    int CloseBorderNotches(CObjTriMesh* mesh, float maxAngle, int passes, CObjTriMesh* out);
    // The offset of every vertex: 1 at first; within the transition of the longest border
    // undefined; elsewhere factor x the hit distance along the vertex normal (undefined without a
    // hit); the border vertices the wall thickness; then the undefined ones blurred in. 0.
    int BuildDistanceTable(CObjTriMesh* mesh, CObjTriMesh* outer, float factor, float transition, float wall,
                           std::vector<float>& table);
    // The vertices nearer than the transition to the longest border (near) and the border's
    // own vertices (border); the size of near, -1 without a border.
    int FindTransitionVertices(CObjTriMesh* mesh, float transition, std::vector<int>& nearBorder,
                               std::vector<int>& border);
    // Fills the undefined (negative) entries from their defined neighbours, ring by ring.
    void BlurTable(CObjTriMesh* mesh, std::vector<float>& table);
    // One ring: every front vertex takes the mean of its defined neighbours, the undefined
    // neighbours not yet queued form the next front (in reverse order of queueing).
    void PropagateOffsets(CObjTriMesh* mesh, std::vector<float>& table, std::vector<int>& front);

    // Erodes, from the open border inwards, the triangles with an altitude of at most the height,
    // for the number of steps; the number deleted.
    int RemoveThinBorderTriangles(CObjTriMesh* mesh, float height, int steps);
    // One erosion step on the front (flags: 0 untouched, 1 in a front, -1 deleted); the next
    // front replaces it. The number of triangles marked.
    int ErodeThinFront(CObjTriMesh* mesh, float height, std::vector<int>& front);

    // The vertex chain of the curve: the nearest vertex within 0.1 mm of every curve point, runs
    // of one vertex (also round the closing) kept once; false when a point has no vertex near.
    bool SnapCurveToVertices(CObjPtCloud* curve, CObjTriMesh* mesh, std::vector<int>& chain);
    // One byte per half-edge, 1 where the closed chain runs along the edge; false when a chain
    // vertex has no triangle or no path joins two chain vertices.
    bool MarkChainEdges(CObjTriMesh* mesh, const std::vector<int>& chain, std::vector<unsigned char>& cut);
};
