/*
 * Finds plane normals from scatter sums and does small float vector, plane, rotation and sorting
 * work. Results go into the caller's arrays or come back as return values, and no member data is
 * touched, so calls need no particular order. Both rotation routines build their matrix with
 * AxisAngleMatrix, which expects a unit axis; RotateAboutAxis then applies it through
 * CTesk_Matrix, whose storage order differs from the row-by-row one used here.
 */
#include "core/math/CTesk_MathCore.h"

#include <cmath>
#include <utility>

#include "core/math/CTesk_Matrix.h"
#include "core/math/QnlSvd3.h"

void CTesk_MathCore::NormalOfScatter(const double* scatter, float* normal) const
{
    // Column-major symmetric matrix; DGESVD with all left vectors, none right.
    double a[9] = {scatter[0], scatter[1], scatter[2], scatter[1], scatter[3],
                   scatter[4], scatter[2], scatter[4], scatter[5]};
    double s[3], u[9];
    // DGESVD sorts singular values in descending order and u is stored by columns, so u[6..8]
    // belongs to the smallest one: the direction in which the points spread least.
    QnlSvd3::LeftSingularVectors(a, s, u);
    for (int k = 0; k < 3; ++k)
        normal[k] = static_cast<float>(u[6 + k]);
}

float CTesk_MathCore::SquaredDistance2D(const float* p, float x, float y) const
{
    const float dx = p[0] - x, dy = p[1] - y;
    return dx * dx + dy * dy;
}

float CTesk_MathCore::DotProduct(const float* a, const float* b) const
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void CTesk_MathCore::CrossProduct(const float* a, const float* b, float* out) const
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void CTesk_MathCore::Normalize(float* v) const
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f)
        return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

void CTesk_MathCore::Normalize2D(float* v) const
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (len == 0.0f)
        return;
    v[0] /= len;
    v[1] /= len;
}

float CTesk_MathCore::SignedPlaneDistance(const float* p, const float* n, const float* o) const
{
    return (p[0] - o[0]) * n[0] + (p[1] - o[1]) * n[1] + (p[2] - o[2]) * n[2];
}

void CTesk_MathCore::ProjectOntoPlane(const float* p, const float* o, const float* n, float* out) const
{
    // The normal and origin swap places in this call. d is complete before the first write, so out
    // may be p itself.
    const float d = SignedPlaneDistance(p, n, o);
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] - d * n[k];
}

namespace {

// The right-handed rotation by angle (radians) about the unit axis k, row by row.
void AxisAngleMatrix(const float* k, float angle, float* R)
{
    // With k = (0, 0, 1) and a quarter turn, c is about 0 and s = t = 1, so R[1] = -1 and R[3] =
    // 1: +x turns to +y.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    R[0] = t * k[0] * k[0] + c;
    R[1] = t * k[0] * k[1] - s * k[2];
    R[2] = t * k[0] * k[2] + s * k[1];
    R[3] = t * k[0] * k[1] + s * k[2];
    R[4] = t * k[1] * k[1] + c;
    R[5] = t * k[1] * k[2] - s * k[0];
    R[6] = t * k[0] * k[2] - s * k[1];
    R[7] = t * k[1] * k[2] + s * k[0];
    R[8] = t * k[2] * k[2] + c;
}

}  // namespace

bool CTesk_MathCore::RotationToZ(const float* v, float* R) const
{
    const float d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (d < 1e-4f)
        return false;
    const float c = v[2] / d;
    if (c > 0.9999f && c < 1.0001f) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int k = 0; k < 9; ++k)
            R[k] = identity[k];
        return true;
    }
    // This is v x z divided by d, and its length f is the sine of the angle. For v = (1, 0, 0) the
    // axis is (0, -1, 0) and the angle 90 degrees. The negated test below also rejects NaN.
    float axis[3] = {v[1] / d, -v[0] / d, 0.0f};
    const float f = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
    if (!(f > 1e-7f))
        return false;
    axis[0] /= f;
    axis[1] /= f;
    // Rounding can push c slightly past -1, where acos would return NaN, hence the clamp.
    AxisAngleMatrix(axis, std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))), R);
    return true;
}

void CTesk_MathCore::RotateAboutAxis(float* p, const float* centre, const float* axis, float angleDegrees) const
{
    float k[3] = {axis[0], axis[1], axis[2]};
    Normalize(k);
    if (k[0] == 0.0f && k[1] == 0.0f && k[2] == 0.0f)
        return;
    float rows[9];
    AxisAngleMatrix(k, angleDegrees * 3.1415927f / 180.0f, rows);
    CTesk_Matrix R(3, 3), q(3, 1), out(3, 1);
    for (int r = 0; r < 3; ++r) {
        // rows is row-major and m_pData column-major: rows[1], row 0 column 1, lands in
        // m_pData[3].
        for (int c = 0; c < 3; ++c)
            R.m_pData[c * 3 + r] = rows[r * 3 + c];
        q.m_pData[r] = p[r] - centre[r];
    }
    out.Multiply(R, q);
    for (int r = 0; r < 3; ++r)
        p[r] = out.m_pData[r] + centre[r];
}

void CTesk_MathCore::QuickSort(float* values, int* ints, int first, int last) const
{
    while (first < last) {
        const float pivot = values[first];
        int i = first;
        // Up to i the elements after the pivot are <= pivot, and from i + 1 to j - 1 they are
        // greater. {3, 1, 2, 5} ends with i = 2, and the swap below gives {2, 1, 3, 5} with 3 in
        // its final place.
        for (int j = first + 1; j <= last; ++j) {
            if (values[j] <= pivot) {
                ++i;
                std::swap(values[i], values[j]);
                std::swap(ints[i], ints[j]);
            }
        }
        std::swap(values[first], values[i]);
        std::swap(ints[first], ints[i]);
        QuickSort(values, ints, first, i - 1);
        // The right part is handled by the loop, so only the left part uses recursion.
        first = i + 1;
    }
}
