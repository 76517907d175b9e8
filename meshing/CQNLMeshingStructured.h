#pragma once
// Joins two ordered polylines by one strip of triangles, each with two corners on one line and
// one on the other. The strip follows the cheapest monotone correspondence of the points (a
// cost matrix of squared distances without diagonal steps); for closed lines up to 20 start
// shifts are tried in parallel and the cheapest wins (equal costs: the lowest candidate).
//
// Conventions:
// - A polyline is a CObjPtCloud in line order; a closed line does not repeat its first point.
// - The strip's vertices are copies of whole point records, so marks set on the source
//   points before the call can be read back from the vertices.
// - Both input lines get their unit tangents as normals (positions, colours, marks stay).
// - A pair list holds (index on line 1, index on line 2) pairs one after the other.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLMeshingStructured : public CQNLBase {
public:
    // One cell of the cost matrix: accumulated cost and the predecessor cell (-1, -1 at the
    // start). Predecessor indices are 32-bit, so long lines are addressed correctly.
    struct CostCell {
        float cost = 0.0f;
        int prev1 = -1;
        int prev2 = -1;
    };
    struct CostMatrix {
        std::vector<CostCell> cells;
        int width = 0;
        int height = 0;
        void Resize(int w, int h);
        CostCell& At(int i, int j) { return cells[static_cast<size_t>(i) + static_cast<size_t>(j) * width]; }
    };

    CQNLMeshingStructured() = default;
    ~CQNLMeshingStructured() override = default;

    // Strip between the two lines into the empty mesh (edges, normals and box built).
    // closed and diagnostic count by their low byte; diagnostic 1 densifies the matching and
    // shows it as marker lines. Returns 0, or -1 when no correspondence was found (mesh
    // untouched) or a line is empty.
    int MeshBetweenPolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjTriMesh* mesh, int closed,
                             int diagnostic);
    // Strips line 1 - line 2 and line 2 - line 3 in one mesh sharing line 2's vertices; the
    // vertices keep the working marks (running indices over the three lines), edges and
    // normals are left to the caller. The lines' marks are restored. 0 or -1.
    int MeshBetweenThreePolylines(CObjPtCloud* line1, CObjPtCloud* line2, CObjPtCloud* line3, CObjTriMesh* mesh,
                                  int closed);
    // Framework command "Mesh Polylines" (33321; commands/meshing/).
    void MeshPolylinesCommand(const std::vector<CQNLObject*>& selection);

    // Steps.
    void CalcTangents(CObjPtCloud* line, int closed);
    float MatchWithShifts(CObjPtCloud* line1, CObjPtCloud* line2, std::vector<int>& pairs);
    float MatchByCostMatrix(CObjPtCloud* line1, CObjPtCloud* line2, CostMatrix& matrix, std::vector<int>& pairs);
    void DensifyMatching(CObjPtCloud* line1, CObjPtCloud* line2, int closed, std::vector<int>& pairs);
    void BuildStrip(CObjPtCloud* line1, CObjPtCloud* line2, const std::vector<int>& pairs, int closed,
                    CObjTriMesh* mesh);

private:
    // Densifies the pairs' runs on one line (side 0 line 1, side 1 line 2).
    void DensifyLine(CObjPtCloud* line, int side, int closed, std::vector<int>& pairs);
    // After densifying every pair advances on both lines: two triangles per step.
    void BuildLadder(CObjPtCloud* line1, CObjPtCloud* line2, const std::vector<int>& pairs, CObjTriMesh* mesh);
};
