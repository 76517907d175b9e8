#pragma once
// Tensor-product B-spline surface (type code 10): degrees in u and v, three control nets
// (x, y, z; one row per control index in u, one column per index in v) and the knot vectors
// in u and v. Drawn with the GLU NURBS renderer. The surface has no record: Read and Write
// transfer nothing and report success.

#include <memory>
#include <string>
#include <vector>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/model/CQNLObject.h"

class CObjBSplineSurface : public CQNLObject {
public:
    // Type 10, display mode 13; no nets, no knots, degrees 0.
    explicit CObjBSplineSurface(int id);
    ~CObjBSplineSurface() override;

    int GetDimension() const { return m_nDimension; }
    void SetDimension(int dimension) { m_nDimension = dimension; }
    int GetDegreeU() const { return m_nDegreeU; }
    void SetDegreeU(int degree) { m_nDegreeU = degree; }
    int GetDegreeV() const { return m_nDegreeV; }
    void SetDegreeV(int degree) { m_nDegreeV = degree; }
    // The setters take ownership and delete what they replace.
    CMathMatrix* GetControlX() const { return m_pNetX.get(); }
    CMathMatrix* GetControlY() const { return m_pNetY.get(); }
    CMathMatrix* GetControlZ() const { return m_pNetZ.get(); }
    void SetControlX(CMathMatrix* net) { m_pNetX.reset(net); }
    void SetControlY(CMathMatrix* net) { m_pNetY.reset(net); }
    void SetControlZ(CMathMatrix* net) { m_pNetZ.reset(net); }
    CMathVector* GetKnotsU() const { return m_pKnotsU.get(); }
    CMathVector* GetKnotsV() const { return m_pKnotsV.get(); }
    void SetKnotsU(CMathVector* knots) { m_pKnotsU.reset(knots); }
    void SetKnotsV(CMathVector* knots) { m_pKnotsV.reset(knots); }
    // Control points of the iso-curve at v in the u direction: for every u index i (row) the
    // point at v of the curve through (X(i, j), Y(i, j), Z(i, j)) over the columns j, with the
    // v knots and v degree; 3 x rows floats. Empty when the surface cannot be evaluated (a net
    // missing, nets of different shapes, or knots that do not fit the nets and degrees).
    std::vector<float> IsoCurveU(double v) const;
    // The same over the rows for every column j, with the u knots and u degree, at u.
    std::vector<float> IsoCurveV(double u) const;
    // All three nets present with one shape, and knot vectors of rows + degree-u + 1 and
    // columns + degree-v + 1 values (what the renderer and the iso-curves need).
    bool IsEvaluable() const;

    // Pass 1 with display mode 6: the NURBS surface, lit; pass 1 with display mode 13, pass 2
    // and pass 7 (after box and highlight colour): three iso-curves in each direction at
    // parameters 0, 0.5 and 1. Nothing without all three nets or with knots that do not fit.
    void Draw(int mode, int labelPass) override;
    // Leaves the text as it is.
    void GetInfo(std::string& text) override;
    // Transfer nothing; true.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Leaves the box as the producer set it.
    void CalcBoundingBox() override;

private:
    void DrawSurface();
    void DrawIsoCurves();
    // The shared body of the iso-curves: along the columns (acrossColumns) or along the rows.
    std::vector<float> IsoCurve(double parameter, bool acrossColumns) const;

    int m_nDimension = 0;
    int m_nDegreeU = 0;
    int m_nDegreeV = 0;
    std::unique_ptr<CMathMatrix> m_pNetX;
    std::unique_ptr<CMathMatrix> m_pNetY;
    std::unique_ptr<CMathMatrix> m_pNetZ;
    std::unique_ptr<CMathVector> m_pKnotsU;
    std::unique_ptr<CMathVector> m_pKnotsV;
};
