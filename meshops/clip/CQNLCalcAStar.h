#pragma once
// Cheapest path along the vertices and edges of a triangle mesh between a point in one
// triangle and a point in another. Steps onto vertices with a feature can be made cheap: the
// weights come from the vertex curvature (type 1) or the vertex colour (type 2 luminance, dark
// is cheap; or, after UpdateColorWeights, the closeness to a marking colour). Init once per
// mesh; per line optionally AddCurvatureSign or UpdateColorWeights; Search; Reset before the
// next search. The search grows from the goal side and stops at the start triangle.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjTriMesh;

class CQNLCalcAStar : public CQNLBase {
public:
    CQNLCalcAStar();
    ~CQNLCalcAStar() override;

    // Computes the per-vertex weights (1 curvature with cap 1 over the one-ring, 2 luminance
    // (255 - L)^2 / 8192, else 0) and sizes the per-vertex data; builds the edge topology when
    // missing. Verbose logs the vertex count and the time.
    void Init(CObjTriMesh* mesh, int type, bool verbose);
    // Appends P (state -1), the vertices from A's side to B's (states their indices, copies of
    // the mesh points) and Q (state -1) to the output; 0, or -1 (output untouched) when no
    // vertex of triangle A can be reached from triangle B. Weighted uses the step weights.
    int Search(int triangleA, const float* P, int triangleB, const float* Q, CObjPtCloud* output, bool weighted);
    // Clears costs, parents, marks and the open list; the weights stay.
    void Reset();
    // Positive mode (steps onto high weights cheap) when the mean weight of the triangle's
    // vertices is above 0, else negative mode.
    void AddCurvatureSign(int triangle);
    // Replaces every vertex's step weight by its closeness to the colour (bytes red, green,
    // blue): (255 - d)^2 / 65536 with d the perceived colour distance over 3, at most 255.
    void UpdateColorWeights(unsigned char red, unsigned char green, unsigned char blue);
    // The weight the step cost onto the vertex reads.
    float GetStepWeight(int vertex) const { return m_States[vertex].w; }

    // Share of the weighted term in the step cost (0.99 unless set).
    float m_fWeight = 0.99f;

private:
    struct SRecord {
        float f = 0, g = 0, h = 0;
        int vertex = -1, parent = -1;
    };
    struct SState {
        float best = 0;
        int flags = 0;
        float w = 0;
    };
    enum { kClosed = 1, kOpen = 2, kTarget = 4 };
    float StepCost(int from, int to) const;
    void Expand(SRecord* r);
    void BuildPath(const SRecord* found, CObjPtCloud* output);

    bool m_bVerbose = false;
    bool m_bWeighted = false;
    bool m_bPositive = true;
    int m_nType = 0;
    CObjTriMesh* m_pMesh = nullptr;
    CQNLPt* m_Seeds[3] = {nullptr, nullptr, nullptr};
    std::vector<SRecord*> m_Open;
    std::vector<SRecord> m_Records;
    std::vector<SState> m_States;
    std::vector<CQNLPt*> m_Neighbours;
    std::vector<float> m_Weights;
    float m_Q[3] = {0, 0, 0}, m_P[3] = {0, 0, 0};
    SRecord m_Seed;
};
