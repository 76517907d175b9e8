#pragma once
// Smoothing of a coping shape mesh: iterated one-ring averaging of the free vertices (the
// border stays), each move limited in length, rejected where it would fold or collapse a
// triangle, and, with a reference mesh (the offset coping), kept out of the reference.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;
class CQNLObject;
struct CQNLMeshTri;

class CVorlo_SmoothShape : public CQNLBase {
public:
    ~CVorlo_SmoothShape() override = default;

    // The command Smooth (commands/coping/CVorlo_SmoothShape_Commands.cpp): one shape and,
    // when references is given (33398), exactly one reference mesh; without (33429) none.
    void SmoothShapes(const std::vector<CQNLObject*>& shapes, const std::vector<CQNLObject*>* references);

    // Fills the empty result with the shape smoothed in the given number of iterations: every
    // free vertex moves to the mean of its one-ring neighbours, at most limit (mm) from its
    // original position; with a reference a candidate behind the reference goes onto it and a
    // vertex on or behind the reference at the start stays. The progress bar moves over the
    // iterations and ESC is looked for after each. Returns 0, or kQnlStopped after ESC (the
    // result is then left empty and the shape as it was).
    int SmoothShapeMesh(CObjTriMesh* shape, CObjTriMesh* reference, float limit, int iterations, CObjTriMesh* result);
    // The move checks of vertex j to the candidate position, reading vertices below j from the
    // current buffer and the others from the previous one: 0 accepts, -1 rejects. The flip
    // check rejects an angle over 2 radians between a triangle around j and its neighbour
    // across the edge that starts at j; the collapse check an angle at a triangle's second
    // corner that shrinks below 0.1 radians.
    int CheckNormalFlip(CObjTriMesh* shape, int j, const float* candidate, const std::vector<float>& previous,
                        const std::vector<float>& current);
    int CheckAngleCollapse(CObjTriMesh* shape, int j, const float* candidate, const std::vector<float>& previous,
                           const std::vector<float>& current);

private:
    std::vector<CQNLMeshTri*> m_Around;
};
