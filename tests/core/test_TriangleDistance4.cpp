// Four point-triangle distances at once against the scalar routine, bit for bit, on triangles
// of every shape (collapsed, needles, slivers, huge) and points in every region about them; on
// a small lattice the region tests meet their limits exactly.

#include "MathCoreTest.h"

#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "core/math/QnlTriangleDistance4.h"

namespace {

bool SameBits(float x, float y)
{
    return std::memcmp(&x, &y, sizeof(float)) == 0;
}

} // namespace

TEST(TriangleDistance4, EqualsTheScalarRoutineBitForBit)
{
    const CQNLMathCore math;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Shapes of triangles: the corners B and C from A (lengths of their offsets in units of the
    // triangle's size; 0 repeats a corner).
    enum EShape { Any, Collapsed, Needle, Sliver, Right, Huge, Lattice, kShapes };
    std::uniform_int_distribution<int> step(-3, 3);
    auto lattice = [&] { return Vec3{float(step(rng)), float(step(rng)), float(step(rng))}; };
    auto corner = [&](float size) {
        return Vec3{size * unit(rng), size * unit(rng), size * unit(rng)};
    };
    auto triangle = [&](int shape, Vec3* V) {
        const float size = std::pow(10.0f, 3.0f * unit(rng));
        V[0] = corner(10.0f);
        for (int k = 1; k < 3; ++k) {
            const Vec3 off = corner(size);
            for (int a = 0; a < 3; ++a)
                V[k][a] = V[0][a] + off[a];
        }
        switch (shape) {
        case Collapsed:
            V[1] = V[2] = V[0];
            break;
        case Needle:
            V[2] = V[rng() % 2];
            break;
        case Sliver: // C on the line AB, or a hair off it
            for (int a = 0; a < 3; ++a)
                V[2][a] = V[0][a] + 0.37f * (V[1][a] - V[0][a]) + (rng() % 2 ? 0.0f : 1e-7f * size);
            break;
        case Right:
            V[1] = {V[0][0] + size, V[0][1], V[0][2]};
            V[2] = {V[0][0], V[0][1] + size, V[0][2]};
            break;
        case Lattice:
            for (int k = 0; k < 3; ++k)
                V[k] = lattice();
            break;
        case Huge:
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    V[k][a] *= 1e18f;
            break;
        default:
            break;
        }
    };
    // Points: a corner, an edge's point, the face, and about the triangle near and far.
    auto point = [&](const Vec3* V, int kind) {
        float u = std::fabs(unit(rng)), v = std::fabs(unit(rng));
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const float w[3][3] = {{1, 0, 0}, {1 - u, u, 0}, {1 - u - v, u, v}};
        Vec3 P{};
        if (kind < 3) {
            for (int a = 0; a < 3; ++a)
                P[a] = w[kind][0] * V[0][a] + w[kind][1] * V[1][a] + w[kind][2] * V[2][a];
            return P;
        }
        const float reach = std::pow(10.0f, 4.0f * unit(rng));
        const Vec3 off = corner(reach);
        const Vec3& at = V[rng() % 3];
        for (int a = 0; a < 3; ++a)
            P[a] = at[a] + off[a];
        return P;
    };

    int codes[7] = {}, mismatches = 0, total = 0;
    std::string first;
    for (int round = 0; round < 60000; ++round) {
        QnlTriangleDistance4::CCorners corners;
        Vec3 tri[4][3];
        for (int k = 0; k < 4; ++k) {
            triangle(static_cast<int>(rng() % kShapes), tri[k]);
            corners.Set(k, tri[k][0].data(), tri[k][1].data(), tri[k][2].data());
        }
        // The point is about one of the lanes' triangles.
        const Vec3 P = round % 4 == 0 ? lattice() : point(tri[rng() % 4], static_cast<int>(rng() % 6));
        QnlTriangleDistance4::CResult wide;
        QnlTriangleDistance4::DistanceSq(math, P.data(), corners, wide);
        for (int k = 0; k < 4; ++k) {
            float s, t;
            int code;
            const float dSq = math.PointTriangleDistanceSq(P.data(), tri[k][0].data(), tri[k][1].data(),
                                                           tri[k][2].data(), &s, &t, &code);
            ++total;
            if (code >= 0 && code < 7)
                ++codes[code];
            if (SameBits(dSq, wide.dSq[k]) && SameBits(s, wide.s[k]) && SameBits(t, wide.t[k]) && code == wide.code[k])
                continue;
            if (mismatches++ == 0) {
                std::ostringstream o;
                o.precision(9);
                o << "round " << round << " lane " << k << ": scalar " << dSq << " s " << s << " t " << t << " code "
                  << code << ", four-wide " << wide.dSq[k] << " s " << wide.s[k] << " t " << wide.t[k] << " code "
                  << wide.code[k];
                first = o.str();
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << total << "; first: " << first;
    // Every end case was reached, each many times.
    for (int code = 0; code < 7; ++code)
        EXPECT_GT(codes[code], total / 100) << "code " << code;
}
