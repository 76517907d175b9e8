// The angle pick against the plain walk that measures every candidate's angle first: the same
// pick and the same candidates checked in the same order, also where the candidates' angles
// lie within the rounding of each other (points on one circle through the edge's ends see it
// at the same angle), tie exactly (repeated points), cannot be keyed (a point on an end, far
// away or not finite) or turn against the edge.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "meshing/QnlAnglePick.h"

namespace {

constexpr float kPi = 3.1415927f;

struct CItem {
    float p[3];
    bool turned;
    float key;
    float s;
    bool measured;
};

struct CCase {
    float A[3], B[3];
    std::vector<CItem> items;
};

float Score(const CQNLMathCore& math, const CCase& k, const CItem& item)
{
    const float s = math.AngleAtVertex(k.A, item.p, k.B);
    return item.turned ? s - kPi : s;
}

// Whether candidate i passes: fixed per case and candidate, about one in three.
bool Passes(unsigned seed, size_t i)
{
    unsigned h = seed * 2654435761u ^ static_cast<unsigned>(i) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h % 3 == 0;
}

// Every score measured, then the best one left checked until one passes.
int PlainPick(const CQNLMathCore& math, const CCase& k, bool lastOfEqual, unsigned seed, std::vector<size_t>& asked)
{
    std::vector<float> s;
    for (const CItem& item : k.items)
        s.push_back(Score(math, k, item));
    std::vector<char> gone(s.size(), 0);
    for (;;) {
        int best = -1;
        for (size_t i = 0; i < s.size(); ++i) {
            if (gone[i] || std::isnan(s[i]))
                continue;
            if (best < 0 || s[i] > s[static_cast<size_t>(best)] || (lastOfEqual && s[i] == s[static_cast<size_t>(best)]))
                best = static_cast<int>(i);
        }
        if (best < 0)
            return -1;
        asked.push_back(static_cast<size_t>(best));
        if (Passes(seed, static_cast<size_t>(best)))
            return best;
        gone[static_cast<size_t>(best)] = 1;
    }
}

int LazyPick(const CQNLMathCore& math, CCase& k, bool lastOfEqual, unsigned seed, std::vector<size_t>& asked)
{
    for (CItem& item : k.items) {
        item.key = QnlAnglePick::Key(item.p, k.A, k.B, item.turned);
        item.measured = false;
    }
    std::vector<char> failed;
    return QnlAnglePick::Pick(
        k.items.data(), k.items.size(), lastOfEqual, failed, [&](CItem& item) { item.s = Score(math, k, item); },
        [&](const CItem& item) {
            const size_t i = static_cast<size_t>(&item - k.items.data());
            asked.push_back(i);
            return Passes(seed, i);
        });
}

CCase RandomCase(std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    CCase k;
    const float origin[3] = {10.0f * unit(rng), 10.0f * unit(rng), 10.0f * unit(rng)};
    float d[3] = {unit(rng), unit(rng), unit(rng)};
    const float length = 0.05f + 0.5f * (unit(rng) + 1.0f);
    const float dn = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + 1e-6f;
    for (int i = 0; i < 3; ++i) {
        k.A[i] = origin[i];
        k.B[i] = origin[i] + d[i] / dn * length;
    }
    const float mid[3] = {0.5f * (k.A[0] + k.B[0]), 0.5f * (k.A[1] + k.B[1]), 0.5f * (k.A[2] + k.B[2])};
    const float e[3] = {d[0] / dn, d[1] / dn, d[2] / dn};
    // Two unit vectors across the edge.
    float f[3] = {unit(rng), unit(rng), unit(rng)};
    const float fe = f[0] * e[0] + f[1] * e[1] + f[2] * e[2];
    for (int i = 0; i < 3; ++i)
        f[i] -= fe * e[i];
    const float fn = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]) + 1e-12f;
    for (float& x : f)
        x /= fn;
    const float g[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
    const int count = 1 + static_cast<int>(rng() % 40);
    // A few circles through both ends: every point on one sees the edge at the same angle.
    const float h0 = 0.7f * length * unit(rng), h1 = 2.0f * length * unit(rng);
    for (int n = 0; n < count; ++n) {
        CItem item{};
        item.turned = kind >= 2 && rng() % 4 == 0;
        const int shape = kind == 0 ? 0 : static_cast<int>(rng() % 8);
        if (shape <= 3) {
            // On a circle through A and B in a plane turned about the edge.
            const float h = rng() % 2 ? h0 : h1;
            const float r = std::sqrt(0.25f * length * length + h * h);
            const float phi = kPi * unit(rng), turn = kPi * unit(rng);
            const float across[3] = {std::cos(turn) * f[0] + std::sin(turn) * g[0],
                                     std::cos(turn) * f[1] + std::sin(turn) * g[1],
                                     std::cos(turn) * f[2] + std::sin(turn) * g[2]};
            for (int i = 0; i < 3; ++i)
                item.p[i] = mid[i] + across[i] * (h + r * std::cos(phi)) + e[i] * r * std::sin(phi);
        } else if (shape == 4 && !k.items.empty()) {
            // A repeated point: an exact tie.
            const CItem& other = k.items[rng() % k.items.size()];
            for (int i = 0; i < 3; ++i)
                item.p[i] = other.p[i];
            item.turned = other.turned;
        } else if (shape == 5) {
            // On an end or a hair from it (no key), or on the edge itself (the angle pi).
            const int which = static_cast<int>(rng() % 3);
            for (int i = 0; i < 3; ++i)
                item.p[i] = which == 0 ? k.A[i] + 1e-7f * unit(rng) : (which == 1 ? k.B[i] : mid[i]);
        } else if (shape == 6) {
            // Far away (a tiny angle), very far (no key) or not finite.
            const int which = static_cast<int>(rng() % 4);
            const float far = which == 0 ? 1e3f : 1e12f;
            for (int i = 0; i < 3; ++i)
                item.p[i] = mid[i] + far * unit(rng);
            if (which == 3 && kind == 3)
                item.p[rng() % 3] = std::nanf("");
        } else {
            for (int i = 0; i < 3; ++i)
                item.p[i] = mid[i] + 3.0f * length * unit(rng);
        }
        k.items.push_back(item);
    }
    return k;
}

} // namespace

TEST(AnglePick, PicksAndChecksAsTheWalkOverEveryMeasuredScore)
{
    const CQNLMathCore math;
    std::mt19937 rng(115);
    // kind 0: circles only; 1: every shape; 2: with turned triangles; 3: with NaN points.
    for (int kind = 0; kind < 4; ++kind)
        for (int round = 0; round < 3000; ++round) {
            CCase k = RandomCase(rng, kind);
            const unsigned seed = rng();
            for (bool lastOfEqual : {true, false}) {
                std::vector<size_t> plainAsked, lazyAsked;
                const int plain = PlainPick(math, k, lastOfEqual, seed, plainAsked);
                const int lazy = LazyPick(math, k, lastOfEqual, seed, lazyAsked);
                ASSERT_EQ(plain, lazy) << "kind " << kind << " round " << round << " last " << lastOfEqual;
                ASSERT_EQ(plainAsked, lazyAsked) << "kind " << kind << " round " << round;
            }
        }
}
