// Four and eight point-triangle distances at once against the scalar routine, bit for bit, on triangles
// of every shape (collapsed, needles, slivers, huge) and points in every region about them; on
// a small lattice the region tests meet their limits exactly. The gathers from padded records
// copy every bit.

#include "MathCoreTest.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
        // Eight triangles: lanes 0..7 of the eight-wide call, and the two halves four-wide.
        QnlTriangleDistance4::CCorners8 eight;
        QnlTriangleDistance4::CCorners four[2];
        Vec3 tri[8][3];
        for (int k = 0; k < 8; ++k) {
            triangle(static_cast<int>(rng() % kShapes), tri[k]);
            eight.Set(k, tri[k][0].data(), tri[k][1].data(), tri[k][2].data());
            four[k / 4].Set(k % 4, tri[k][0].data(), tri[k][1].data(), tri[k][2].data());
        }
        // The point is about one of the lanes' triangles.
        const Vec3 P = round % 4 == 0 ? lattice() : point(tri[rng() % 8], static_cast<int>(rng() % 6));
        QnlTriangleDistance4::CResult8 wide8;
        QnlTriangleDistance4::DistanceSq(math, P.data(), eight, wide8);
        QnlTriangleDistance4::CResult wide4[2];
        for (int h = 0; h < 2; ++h)
            QnlTriangleDistance4::DistanceSq(math, P.data(), four[h], wide4[h]);
        for (int k = 0; k < 16; ++k) {
            const int lane = k % 8;
            const bool byFour = k >= 8;
            float s, t;
            int code;
            const float dSq = math.PointTriangleDistanceSq(P.data(), tri[lane][0].data(), tri[lane][1].data(),
                                                           tri[lane][2].data(), &s, &t, &code);
            const QnlTriangleDistance4::CResult& w4 = wide4[lane / 4];
            const float wd = byFour ? w4.dSq[lane % 4] : wide8.dSq[lane];
            const float ws = byFour ? w4.s[lane % 4] : wide8.s[lane];
            const float wt = byFour ? w4.t[lane % 4] : wide8.t[lane];
            const int wc = byFour ? w4.code[lane % 4] : wide8.code[lane];
            ++total;
            if (code >= 0 && code < 7)
                ++codes[code];
            if (SameBits(dSq, wd) && SameBits(s, ws) && SameBits(t, wt) && code == wc)
                continue;
            if (mismatches++ == 0) {
                std::ostringstream o;
                o.precision(9);
                o << "round " << round << " lane " << lane << (byFour ? " four" : " eight") << "-wide: scalar "
                  << dSq << " s " << s << " t " << t << " code " << code << ", lanes " << wd << " s " << ws << " t "
                  << wt << " code " << wc;
                first = o.str();
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << total << "; first: " << first;
    // Every end case was reached, each many times.
    for (int code = 0; code < 7; ++code)
        EXPECT_GT(codes[code], total / 100) << "code " << code;
}

TEST(TriangleDistance4, GatherPutsEachRecordIntoItsLaneAsItIs)
{
    // Records of bit patterns (NaN payloads, signed zeros, infinities and subnormals among
    // them), each repeated in other lanes too, as a short list repeats its last triangle.
    std::mt19937 rng(5);
    std::vector<QnlTriangleDistance4::CTriangle> records(64);
    for (QnlTriangleDistance4::CTriangle& record : records)
        for (auto& corner : record.corner)
            for (float& value : corner) {
                const uint32_t bits = static_cast<uint32_t>(rng());
                std::memcpy(&value, &bits, sizeof value);
            }
    const float special[] = {-0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (int k = 0; k < 4; ++k)
        records[k].corner[k % 3][k % 3] = special[k];
    int mismatches = 0;
    for (int round = 0; round < 200; ++round) {
        const QnlTriangleDistance4::CTriangle* eight[8];
        for (int k = 0; k < 8; ++k)
            eight[k] = &records[rng() % records.size()];
        QnlTriangleDistance4::CCorners8 wide;
        QnlTriangleDistance4::Gather(eight, wide);
        QnlTriangleDistance4::CCorners four[2];
        QnlTriangleDistance4::Gather(eight, four[0]);
        QnlTriangleDistance4::Gather(eight + 4, four[1]);
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 3; ++c)
                for (int a = 0; a < 3; ++a) {
                    const float want = eight[k]->corner[c][a];
                    mismatches += SameBits(wide.v[3 * c + a][k], want) ? 0 : 1;
                    mismatches += SameBits(four[k / 4].v[3 * c + a][k % 4], want) ? 0 : 1;
                }
    }
    EXPECT_EQ(mismatches, 0);
}
