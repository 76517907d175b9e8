#pragma once
// The error quadric of a vertex: Q(d) = d·A·d + 2 b·d + c for a position d taken relative to the
// reducer's shift point, A symmetric (its upper triangle row by row), b a vector, c a constant.
// Quadrics add component by component; a new record is all zeros.

#include <string>

class CQuadric {
public:
    double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    double bx = 0, by = 0, bz = 0;
    double c = 0;

    CQuadric& operator+=(const CQuadric& q)
    {
        xx += q.xx, xy += q.xy, xz += q.xz, yy += q.yy, yz += q.yz, zz += q.zz;
        bx += q.bx, by += q.by, bz += q.bz;
        c += q.c;
        return *this;
    }
    friend CQuadric operator+(CQuadric a, const CQuadric& b) { return a += b; }

    // Logs the name followed by ":\n", then the ten values in record order, one "  %.10f\n" each.
    void Log(const std::string& name) const;
};
