#pragma once
// A bilinear B-spline patch (degree 1 both ways, knots 0 0 1 1) from its four corners: each net
// is given as (row 0 col 0, row 0 col 1, row 1 col 0, row 1 col 1).

#include <array>

#include "objects/primitives/CObjBSplineSurface.h"

inline void MakeBilinearPatch(CObjBSplineSurface& s, const std::array<double, 4>& x, const std::array<double, 4>& y,
                              const std::array<double, 4>& z)
{
    auto net = [](const std::array<double, 4>& v) {
        auto* m = new CMathMatrix(2, 2);
        (*m)(0, 0) = v[0], (*m)(0, 1) = v[1], (*m)(1, 0) = v[2], (*m)(1, 1) = v[3];
        return m;
    };
    auto knots = [] {
        auto* k = new CMathVector(4);
        (*k)[2] = (*k)[3] = 1.0;
        return k;
    };
    s.SetDegreeU(1);
    s.SetDegreeV(1);
    s.SetControlX(net(x));
    s.SetControlY(net(y));
    s.SetControlZ(net(z));
    s.SetKnotsU(knots());
    s.SetKnotsV(knots());
}
