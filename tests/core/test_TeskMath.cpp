// The meshing library's float matrix and vector (least squares through SGELSX, product through
// SGEMM) and its math core (plane fit, rotation onto +z, orientation test, 2-D polygon tests).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "core/math/CTesk_MathCore.h"
#include "core/math/CTesk_Matrix.h"
#include "core/math/CTesk_Vector.h"

namespace {

// One const instance serves the math core tests, so the methods called on it must be const.
const CTesk_MathCore math;

// Element (r, c) of a column-major matrix.
float& At(CTesk_Matrix& M, int r, int c)
{
    // In a 2 x 3 matrix, element (1, 2) lies at 2 * 2 + 1 = 5, the last place.
    return M.m_pData[c * M.m_nRows + r];
}

// Reads R row by row, unlike the column-major CTesk_Matrix. The arrays v and out must not overlap,
// because out[0] is written before v[0] is read for the next row.
void Apply(const float* R, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = R[3 * r] * v[0] + R[3 * r + 1] * v[1] + R[3 * r + 2] * v[2];
}

struct Pt {
    float x, y, z;
};

// The least a triangle needs for NeedsFlip here: GetVertex(k) returns a pointer, and vertices are
// told apart by that address.
struct Tri {
    const int* v[3];
    const int* GetVertex(int k) const { return v[k]; }
};

}  // namespace

TEST(TeskMatrix, MultiplyIsColumnMajorProductAndZeroClears)
{
    CTesk_Matrix A(2, 3), B(3, 2), C(2, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(A.m_pData[i], 0.0f);
    const float a[2][3] = {{1, 2, 3}, {4, 5, 6}};
    const float b[3][2] = {{7, 8}, {9, 10}, {11, 12}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            At(A, r, c) = a[r][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            At(B, r, c) = b[r][c];
    C.Multiply(A, B);
    // Row 0 of A times column 0 of B: 1 * 7 + 2 * 9 + 3 * 11 = 58. Swapped indices or a transposed
    // factor would give other numbers.
    EXPECT_FLOAT_EQ(At(C, 0, 0), 58);
    EXPECT_FLOAT_EQ(At(C, 0, 1), 64);
    EXPECT_FLOAT_EQ(At(C, 1, 0), 139);
    EXPECT_FLOAT_EQ(At(C, 1, 1), 154);
    C.Zero();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(C.m_pData[i], 0.0f);
    EXPECT_EQ(A.GetRows(), 2);
    EXPECT_EQ(A.GetColumns(), 3);
}

TEST(TeskVector, CopyFromTakesASliceAndSquaredNormSums)
{
    CTesk_Vector longVec(9), slice(3);
    for (int i = 0; i < 9; ++i)
        longVec.m_pData[i] = static_cast<float>(i);
    // The argument is the destination. Its own size, 3, sets how many elements are taken, starting
    // at offset 3 of longVec.
    longVec.CopyFrom(slice, 3);  // called on the source
    EXPECT_EQ(slice.m_pData[0], 3.0f);
    EXPECT_EQ(slice.m_pData[1], 4.0f);
    EXPECT_EQ(slice.m_pData[2], 5.0f);
    EXPECT_FLOAT_EQ(slice.SquaredNorm(), 9 + 16 + 25);
    EXPECT_EQ(longVec.GetSize(), 9);
}

// Overdetermined consistent system, rank-deficient system (minimum-norm answer) and a solver
// error (fewer rows than unknowns), which must zero a vector that held a previous solution.
TEST(TeskVector, SolveLeastSquaresExactMinimumNormAndError)
{
    // Declared outside the blocks so that the third one starts with the (1, 1) left by the second
    // and can show that it is overwritten.
    CTesk_Vector x(2);
    {
        CTesk_Matrix A(4, 2);
        CTesk_Vector b(4);
        for (int r = 0; r < 4; ++r) {  // y = 3 t - 2 at t = 0..3
            // The columns are t and 1, so the unknowns are slope and intercept, in that order.
            At(A, r, 0) = static_cast<float>(r);
            At(A, r, 1) = 1.0f;
            b.m_pData[r] = 3.0f * r - 2.0f;
        }
        x.SolveLeastSquares(A, b);
        EXPECT_NEAR(x.m_pData[0], 3.0f, 1e-5f);
        EXPECT_NEAR(x.m_pData[1], -2.0f, 1e-5f);
    }
    {
        CTesk_Matrix A(3, 2);
        CTesk_Vector b(3);
        for (int r = 0; r < 3; ++r) {
            // Both columns are equal, so any x with x0 + x1 = 2 solves the system. The smallest is
            // (1, 1), with squared norm 2 against 4 for (2, 0).
            At(A, r, 0) = At(A, r, 1) = 1.0f;
            b.m_pData[r] = 2.0f;
        }
        x.SolveLeastSquares(A, b);
        EXPECT_NEAR(x.m_pData[0], 1.0f, 1e-5f);
        EXPECT_NEAR(x.m_pData[1], 1.0f, 1e-5f);
    }
    {
        CTesk_Matrix A(1, 2);
        CTesk_Vector b(2);
        At(A, 0, 0) = 1.0f;
        b.m_pData[0] = 5.0f;
        x.SolveLeastSquares(A, b);  // ldb = 1 < n: LAPACK rejects the call
        EXPECT_EQ(x.m_pData[0], 0.0f);
        EXPECT_EQ(x.m_pData[1], 0.0f);
    }
}

TEST(TeskMathCore, RotationToZWorkedValues)
{
    float R[9];
    // The vector need not have unit length. It already points along +z, so the matrix must be the
    // exact identity and is compared without a tolerance.
    const float up[3] = {0, 0, 5};
    ASSERT_TRUE(math.RotationToZ(up, R));
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(R[k], identity[k]);

    // For the opposite direction the cross product with z vanishes and gives no turning axis, and
    // a vector of length 5e-5 is too short to give a direction. Both make the method return false,
    // so callers must check the result before using R.
    const float down[3] = {0, 0, -5}, tiny[3] = {5e-5f, 0, 0};
    EXPECT_FALSE(math.RotationToZ(down, R));
    EXPECT_FALSE(math.RotationToZ(tiny, R));

    // (1, 0, 0): a quarter turn about (0, -1, 0).
    const float ex[3] = {1, 0, 0};
    ASSERT_TRUE(math.RotationToZ(ex, R));
    // The first column, (0, 0, 1), is the image of (1, 0, 0), which confirms that the rows are
    // stored one after another.
    const float quarter[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(R[k], quarter[k], 1e-6f) << k;
}

TEST(TeskMathCore, RotationToZTurnsAnyDirectionOntoZ)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int i = 0; i < 200; ++i) {
        const float v[3] = {u(rng), u(rng), u(rng)};
        float R[9];
        // A random vector that is refused has no rotation to check.
        if (!math.RotationToZ(v, R))
            continue;
        // A rotation keeps lengths, so the image should be (0, 0, len). Dividing by len makes the
        // tolerance independent of how long the vector is.
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        float out[3];
        Apply(R, v, out);
        EXPECT_NEAR(out[0] / len, 0, 1e-5f);
        EXPECT_NEAR(out[1] / len, 0, 1e-5f);
        EXPECT_NEAR(out[2] / len, 1, 1e-5f);
        // Columns orthonormal: R^T R = I.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                const float dot = R[a] * R[b] + R[3 + a] * R[3 + b] + R[6 + a] * R[6 + b];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f);
            }
    }
}

TEST(TeskMathCore, RotateAboutAxisThroughCentre)
{
    float p[3] = {2, 1, 5};
    const float centre[3] = {1, 1, 0}, axis[3] = {0, 0, 3};
    // The offset from the centre, (1, 0), turns counterclockwise to (0, 1), giving (1, 2), and z
    // keeps its 5. The angle is in degrees, and the axis of length 3 shows that it need not be
    // normalised.
    math.RotateAboutAxis(p, centre, axis, 90.0f);  // (1, 0) about (1, 1) -> (0, 1)
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1], 2.0f, 1e-6f);
    EXPECT_NEAR(p[2], 5.0f, 1e-6f);
}

TEST(TeskMathCore, NeedsFlipAgainstNeighbourOrientation)
{
    // All four values are 0 on purpose of the check: only the addresses differ, so comparing
    // contents would make every vertex look the same.
    const int a = 0, b = 0, c = 0, d = 0;
    const Tri t{{&a, &b, &c}};
    // Neighbours are oriented alike when they run along their shared edge in opposite directions.
    // Edge 1 of t runs a to b: consistent has b to a and needs no flip, while same and sameRotated
    // also run a to b, whatever vertex they start with.
    const Tri consistent{{&b, &a, &d}}, same{{&a, &b, &d}}, sameRotated{{&d, &a, &b}};
    EXPECT_FALSE(math.NeedsFlip(&t, &consistent, 1));
    EXPECT_TRUE(math.NeedsFlip(&t, &same, 1));
    EXPECT_TRUE(math.NeedsFlip(&t, &sameRotated, 1));
    // A missing neighbour counts as needing a flip, so callers must be ready for true at a border.
    // The type is spelled out because it cannot be deduced from nullptr.
    EXPECT_TRUE(math.NeedsFlip<Tri>(&t, nullptr, 2));
    const Tri across12{{&c, &b, &d}}, across20{{&c, &a, &d}};
    EXPECT_FALSE(math.NeedsFlip(&t, &across12, 2));  // t runs b -> c, neighbour c -> b
    EXPECT_TRUE(math.NeedsFlip(&t, &across20, 3));   // t runs c -> a, neighbour too
}

TEST(TeskMathCore, FitPlaneFindsCentroidAndUnitNormal)
{
    std::vector<Pt> pts;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            pts.push_back({float(i), float(j), 2.0f * i - j + 1.0f});  // z = 2x - y + 1
    std::vector<const Pt*> list;
    for (const Pt& p : pts)
        list.push_back(&p);
    float c[3], n[3];
    math.FitPlane(list, c, n);
    // The grid averages to x = 2 and y = 1.5, so z is 2 * 2 - 1.5 + 1 = 3.5.
    EXPECT_NEAR(c[0], 2.0f, 1e-5f);
    EXPECT_NEAR(c[1], 1.5f, 1e-5f);
    EXPECT_NEAR(c[2], 3.5f, 1e-5f);
    // A fitted normal may point to either side, so s turns it towards +z first. The plane z = 2x -
    // y + 1 has the normal (-2, 1, 1) / sqrt(6).
    const float s = n[2] > 0 ? 1.0f : -1.0f, r6 = std::sqrt(6.0f);
    EXPECT_NEAR(s * n[0], -2.0f / r6, 1e-5f);
    EXPECT_NEAR(s * n[1], 1.0f / r6, 1e-5f);
    EXPECT_NEAR(s * n[2], 1.0f / r6, 1e-5f);
}

TEST(TeskMathCore, SegmentsCross2DCases)
{
    struct Case {
        // Four points a, b, c, d as x, y pairs; ab and cd are the two segments.
        std::array<float, 8> abcd;
        bool cross;
        const char* what;
    };
    // Merely touching an end or starting on the other segment is no crossing. Overlapping parallel
    // segments do count when their gap is within the tolerance: 0.01 is below 0.1, but 5 is not.
    const Case cases[] = {
        {{0, 0, 10, 0, 5, -1, 5, 1}, true, "perpendicular, cd vertical"},
        {{0, 0, 10, 1, 2, -3, 3, 4}, true, "oblique"},
        {{0, 0, 10, 0, 10, -1, 10, 1}, false, "touching ab's end"},
        {{0, 0, 10, 0, 5, 0, 5, 3}, false, "cd starts on ab"},
        {{0, 0, 10, 0, 12, -1, 12, 1}, false, "beyond ab"},
        {{0, 0, 10, 0, 0, 5, 10, 5}, false, "parallel, far apart"},
        {{0, 0, 10, 0, 3, 0.01f, 6, 0.01f}, true, "collinear within tolerance"},
    };
    for (const Case& k : cases) {
        const float* v = k.abcd.data();
        EXPECT_EQ(math.SegmentsCross2D(v, v + 2, v + 4, v + 6, 0.1f), k.cross) << k.what;
    }
}

TEST(TeskMathCore, PointInPolygonAndBlockedDiagonals)
{
    // A "U" opening upwards: x values first, then y values.
    const float u[16] = {0, 3, 3, 2, 2, 1, 1, 0, 0, 0, 3, 3, 1, 1, 3, 3};
    // At height 2 the vertical edges stand at x = 0, 1, 2 and 3. The point at 1.5 has two of them
    // on either side and is outside, while 0.5 has one to its left and three to its right and is
    // inside.
    const float inside[2] = {0.5f, 2}, notch[2] = {1.5f, 2}, below[2] = {1.5f, 0.5f};
    EXPECT_TRUE(math.PointInPolygon2D(u, 8, inside));
    EXPECT_FALSE(math.PointInPolygon2D(u, 8, notch));
    EXPECT_TRUE(math.PointInPolygon2D(u, 8, below));
    // On the horizontal line of vertices 3 and 4 and 5, 6: end-point hits do not count.
    const float level[2] = {0.5f, 1};
    EXPECT_TRUE(math.PointInPolygon2D(u, 8, level));

    EXPECT_TRUE(math.IsDiagonalBlocked2D(u, 8, 7, 2, 0.01f));   // top to top across the notch
    // Vertex k is (u[k], u[8 + k]), so this runs from (0, 0) to the inner corner (1, 1) without
    // leaving the shape.
    EXPECT_FALSE(math.IsDiagonalBlocked2D(u, 8, 0, 5, 0.01f));  // inside the left arm
    // From (1, 3) to (2, 3) the diagonal meets the outline only at its own ends, yet it lies
    // outside. A test for crossed edges alone would let it pass.
    EXPECT_TRUE(math.IsDiagonalBlocked2D(u, 8, 6, 3, 0.01f));   // through the notch's air
}

TEST(TeskMathCore, QuickSortKeepsCompanionsWithTheirValues)
{
    std::vector<float> v = {3, 1, 2, 2, 5, 1, 2, 0};
    std::vector<int> ids(v.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int>(i);
    const std::vector<float> original = v;
    // Both bounds are inclusive, hence the size minus one.
    math.QuickSort(v.data(), ids.data(), 0, static_cast<int>(v.size()) - 1);
    std::vector<int> seen(v.size(), 0);
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0)
            EXPECT_LE(v[i - 1], v[i]);
        // Each id must still lead to the value it started with. The order of ids among equal
        // values is left open, and seen proves that none was lost or doubled.
        EXPECT_EQ(original[ids[i]], v[i]);
        ++seen[ids[i]];
    }
    for (int s : seen)
        EXPECT_EQ(s, 1);
    // With equal values throughout, the sort must still end and keep all ids. They are sorted
    // before comparing because their final order is not prescribed.
    std::vector<float> same(6, 4.0f);
    std::vector<int> sameIds = {5, 4, 3, 2, 1, 0};
    math.QuickSort(same.data(), sameIds.data(), 0, 5);
    std::vector<int> sorted = sameIds;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}
