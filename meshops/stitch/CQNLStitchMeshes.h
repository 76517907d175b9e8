#pragma once
// Stitching two open meshes into one: the receiving mesh b is kept as it is, the attached mesh a
// is appended turned over, and a strip of new triangles joins a border loop of a to one of b.
// Two surfaces facing the same way (a patch and its offset) so become one closed solid. Callers
// construct one on the stack, may change the two flags, call one entry and drop the object.
//
// Bookkeeping in point states: a border polyline holds in each point the corner code
// (3 x triangle + corner) of its vertex; before a strip is built each code becomes the index the
// vertex has in the merged mesh (b's vertices first, then a's behind them); strip points that
// copy no border vertex (refinement centroids, points of an intermediate curve) have a negative
// state and become new vertices of the result.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLStitchMeshes : public CQNLBase {
public:
    CQNLStitchMeshes() = default;
    ~CQNLStitchMeshes() override = default;

    // 1 (the default): every strip is refined to edges of 1.3 x the attached mesh's average edge
    // length and then smoothed on its surface, or faired when m_bFairTransition is 1.
    unsigned char m_bRefineStrip = 1;
    // 1: the refined strip is faired by FillTransition instead of being smoothed.
    unsigned char m_bFairTransition = 0;

    // The result (may be b itself) becomes b with a appended and joined to it. Connection type
    // 1: a straight strip between the longest borders; 2 (crown reinforced): from a's border out
    // to a horizontal offset of it by the reinforcement and on to b's border; 3 (inlay
    // reinforced): through the middle curve between the borders offset by the reinforcement.
    // With flip 1 the whole result is turned over at the end. Another type, or an a without a
    // border, gives 0 with the result a copy of b. 0 or -1 (the result then holds b's copy).
    int Stitch(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result, int flip, float reinforcement, int type);
    // Ring-shaped parts: the two largest borders of a joined to the two largest of b (largest to
    // largest). 0, or -1 when either mesh has fewer than two borders.
    int StitchAll(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result);
    // The straight connection of the longest borders: b receives a and the strip. 0 or -1.
    int ConnectLongestBorders(CObjTriMesh* a, CObjTriMesh* b);
    // The straight connection of the given border polylines of a and b (point states holding
    // corner codes; the states are turned into merged indices): b receives a and the strip.
    int ConnectBorders(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* borderA, CObjPtCloud* borderB);

    // Command 33320 "Stitch" on the selection (exactly two objects, the first attached to the
    // second) with the "Stitch Meshes" dialog (commands/meshops/).
    void StitchCommand(const std::vector<CQNLObject*>& selection);

    // ---- Steps (public for the tests) --------------------------------------------------------

    // Strip between two closed loops into the empty mesh, points copying the loop points with
    // their states, faced so that it continues b (m_pReceiving) consistently when that is set;
    // refined and smoothed or faired as the flags say. 0 or -1.
    int BuildStrip(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* strip);
    // Turns the strip over unless it continues the mesh consistently along the first mesh edge
    // it shares: strip point states minus offset name mesh vertices; turnedOver: the mesh is
    // used turned over beside the strip. Whether a shared edge was found.
    static bool FaceStripAgainst(CObjTriMesh* strip, const CObjTriMesh& mesh, int offset, bool turnedOver);
    // Appends a turned over and the strip(s) to b; strip triangles name their points through
    // the point states (merged indices, negative ones get new vertices). 0.
    int MergeIntoMesh(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* strip);
    int MergeTwoStripsIntoMesh(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* strip1, CObjTriMesh* strip2);
    // Faires the strip built by ConnectBorders: its loop vertices (state >= 0, the merged index)
    // stay, the inner ones (state < 0) solve one sparse system in which the squared umbrella
    // operator with inverse-distance weights vanishes; the loop vertices take their second ring
    // from the mesh their loop belongs to. 0 when faired or nothing to do, -1 when the solver
    // fails (the strip then keeps its positions). Point states come back as they were.
    int FillTransition(CObjTriMesh* strip);
    // Type 3: the curve halfway between a's and b's longest borders, with normals pointing
    // across the gap (smoothed). 0 or -1.
    int BuildMiddleCurve(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* middle);
    // Type 3: the closed curve moved by r along its normals (turned perpendicular to it),
    // keeping only points whose nearest point of the curve is the one they came from. 0, or -1
    // with fewer than 3 points left.
    int OffsetCurve(CObjPtCloud* curve, float r, CObjPtCloud* offset);
    // a's longest border to the curve and the curve to b's longest border, one merge. 0 or -1.
    int ConnectThroughCurve(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* curve);

private:
    int ConnectAllBorders(CObjTriMesh* a, CObjTriMesh* b);
    int ConnectWithOffsetBorder(CObjTriMesh* a, CObjTriMesh* b, CObjPtCloud* border);
    void SetHorizontalBorderNormals(CObjPtCloud* border);
    void AimBorderNormals(CObjPtCloud* border, CObjTriMesh* b);
    // The closed polyline filter of the border normals: median over 5 points once, then the
    // mean over 11 points ten times.
    void SmoothLoopNormals(CObjPtCloud* loop);
    // Corner codes of a's loop -> a's vertex index + nb, of b's loop -> b's vertex index.
    void ToMergedIndices(CObjTriMesh* mesh, CObjPtCloud* loop, int offset);
    void PrepareSpacing(CObjTriMesh* a);

    float m_fSpacing = 0.0f;
    float m_fReinforcement = 0.0f;
    int m_nFlip = 0;
    CObjTriMesh* m_pReceiving = nullptr;
    CObjTriMesh* m_pAttached = nullptr;
};
