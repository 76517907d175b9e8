#pragma once
// The engine of 2-D modelling: a patch of a mesh is pushed and pulled inside a cutting plane.
// The region around a picked point of the plane's section curve is a box in the frame (N across
// the plane, T along the curve, B = N x T) with half-sizes R2 along N, R1 along T and max(R1, R2)
// along B, its four edges along B rounded with min(R1, R2); it moves along a drag vector in the
// plane, fading to 0 at its border over the outer t percent of its depth, each vertex stopped in
// front of the boundary meshes or after the maximum material.
//
// Per move: SelectRegion and UpdateSectionRegion, an optional DeformRegionPreview, then
// CalcBoundaries and DeformRegion (repeatable with other transitions), then Commit or Finish.

#include <vector>

#include "meshops/modelling/CQNLFreeFormModelling.h"

class CObjPtCloud;

class CQNL2DModelling : public CQNLFreeFormModelling {
public:
    CQNL2DModelling() = default;
    ~CQNL2DModelling() override = default;

    // The unit normal of the cutting plane and the section polylines of the working mesh (kept
    // by the caller).
    void SetSectionPlane(const float* normal, std::vector<CObjPtCloud*>* sections);
    // T (the curve's direction at the point) and B = N x T.
    void ComputeSectionFrame(int polyline, int point);
    // 0 with the depth (1 at the centre, 0 at the border) when the point lies in the region
    // around the centre, else -1.
    int RegionDepth(const float* point, const float* centre, float R1, float R2, float& depth) const;
    // The section points in the region (state 0) with their depths; the others get state 1.
    void UpdateSectionRegion(float R1, float R2, int polyline, int point, const float* centre);
    // The connected part of the surface around the start triangle inside the region.
    void SelectRegion(float R1, float R2, int startTriangle, const float* centre);
    // Normalizes the drag vector in place and computes the per-vertex limits along it.
    void CalcBoundaries(float* drag);
    // Normalizes the direction in place; the distance the origin may travel along it.
    float LimitAlongDirection(const float* origin, float* direction) const;
    void DeformSectionPoints(const float* drag, int transition);
    // With the per-vertex limits / without them.
    void DeformRegion(const float* drag, int transition);
    void DeformRegionPreview(const float* drag, int transition);
    // 1 in the inner (100 - t) percent of the depth, then 3s^2 - 2s^3 down to 0 at the border.
    static float Weight(float depth, int transition);
    void GetWeightColour(int point, int transition, float* rgba) const;

    float m_N[3] = {1, 0, 0};
    float m_T[3] = {0, 1, 0};
    float m_B[3] = {0, 0, 1};
    std::vector<CObjPtCloud*>* m_pSections = nullptr;
    std::vector<float> m_VertexLimits;
    // Region depth of each selected point, by point index.
    std::vector<float> m_VertexDepth;
    std::vector<CQNLPt*> m_SelectedSectionPoints;
    std::vector<float> m_SectionDepth;
    std::vector<CQNLPt> m_DisplacedSectionPoints;

private:
    void Deform(const float* drag, int transition, bool limited);
};
