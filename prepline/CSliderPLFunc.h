#pragma once
// Moves a curve lying on a model mesh sideways over the surface by a signed distance: each of
// 100 sample points slides along the mesh's plane section across the curve by the same arc
// length; the moved curve is cleaned of self-intersection loops, resampled to the source point
// count, given back its control points and laid onto the surface again.
//
// Conventions:
// - Moves always start from the source curve: the offset is absolute, moves never accumulate.
// - Control points are the points with state 0 or more; all others carry -1.
// - Sections are traced once per curve; a sample point whose section cannot be traced
//   (no triangle within 0.1 mm, plane through a vertex, more than 51 steps) is left out.
// - Nothing is reported to the user.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

// The mesh section through one sample point, traced on both sides of the curve.
struct SliderSection {
    CObjPtCloud m_First;
    CObjPtCloud m_Second;
    bool m_bMovable = false;
};

class CSliderPLFunc : public CQNLBase {
public:
    CSliderPLFunc() = default;
    ~CSliderPLFunc() override = default;

    // Binds the mesh (search grid with cell 3 x average edge length, edge topology) and sets
    // the largest offset r (the sections reach r from the curve).
    void Init(CObjTriMesh* mesh, float r);
    // Binds a curve: a copy becomes the source, moves rewrite the curve itself.
    void SetCurve(CObjPtCloud* curve, bool closed);
    // Binds mesh and curve at once, moves write into output; sections reach r.
    void SetCurveOnModel(CObjTriMesh* mesh, CObjPtCloud* curve, CObjPtCloud* output, float r);
    // Writes the source moved by the offset into the output curve; |offset| < 0.001 gives
    // back the source exactly.
    void MoveCurve(float offset);
    // The offset of a slider position 0 ... 50 for the largest offset r: +r at 0, -r at 50,
    // 2r (50 - position) / 50 - r in between (the dialogs' slider scale).
    static float SliderOffset(int position, float r);

    // Steps.
    int TraceLocalSection(CObjTriMesh* mesh, const float* P, const float* T, SliderSection& section, float radius2);
    void ComputeControlParameters(const CObjPtCloud* curve, const CObjPtCloud* resampled, std::vector<float>& params);
    void WalkAlongSection(const float* P, const SliderSection& section, float offset, float* Y) const;
    void SnapPointsToMesh(CObjPtCloud* curve);
    // Cuts the shorter loop at every place where two segments come closer than a tenth of the
    // longest segment; returns the number of points kept (0 and out untouched without segments).
    int RemoveSelfIntersections(const CObjPtCloud* L, CObjPtCloud* out);

    CObjPtCloud* m_pOutput = nullptr;
    CObjPtCloud m_SourceCurve;
    CObjTriMesh* m_pMesh = nullptr;
    bool m_bClockwise = false;
    float m_fSectionRadius2 = 0.0f;
    bool m_bParamsOutdated = true;
    std::vector<float> m_ControlParams;
    bool m_bClosed = true;
    CObjPtCloud m_ResampledCurve;
    std::vector<SliderSection> m_Sections;

private:
    // One trace of a section.
    struct Trace {
        CObjPtCloud* points;
        int steps = 0;
        int triangle = -1;
        int i = 0;
        int j = 0;
        float di = 0.0f;
        float dj = 0.0f;
    };
    void PrepareMesh(CObjTriMesh* mesh);
    void BuildSections(float radius2);
    // One step of a trace into its next triangle: 0 go on, 1 open edge, 2 beyond the radius,
    // -1 failure.
    int TraceSectionStep(CObjTriMesh* mesh, Trace& trace, const float* F, const float* T, float radius2);
    // The triangle across the edge (a, b) of triangle t, or -1.
    static int NeighbourAcross(const CObjTriMesh* mesh, int t, int a, int b);
};
