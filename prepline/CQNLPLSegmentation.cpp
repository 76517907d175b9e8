/*
 * Sorts points to one side or the other of a closed line by looking up one side plane per angular
 * sector around the z axis. SectorOf turns a point into an index, BuildSideFrames supplies the
 * plane for that index, and ClassifyBySectors writes the result into the point's state, from which
 * SplitCloudBySectors distributes the cloud. The lookup holds only if line point k lies in sector
 * k of as many sectors as the line has points. BuildLineFrames adds the tangents at the line
 * points.
 */
#include "prepline/CQNLPLSegmentation.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"

int CQNLPLSegmentation::SectorOf(const CQNLPt& p, int n)
{
    const float r = std::sqrt(p.x * p.x + p.y * p.y);
    if (r < 1e-4f || n <= 0)
        return 0;
    // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp. acos covers
    // only the upper half turn, so negative y is mirrored: for (-1, -1) and n = 4, a = 2.356 and
    // theta = 3.927, which is 2.5 sectors and gives sector 2.
    const float a = std::acos(std::clamp(p.x / r, -1.0f, 1.0f));
    const float theta = p.y >= 0.0f ? a : 6.2831855f - a;
    // The modulo brings an angle that rounds up to a full turn back to sector 0.
    return static_cast<int>(std::floor(theta / (6.2831855f / static_cast<float>(n)))) % n;
}

void CQNLPLSegmentation::BuildSideFrames(const CObjPtCloud& line, std::vector<CQNLPt>& frames)
{
    const std::vector<CQNLPt>& P = line.m_Points;
    const size_t n = P.size();
    frames.assign(n, CQNLPt{});
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& a = P[i];
        const CQNLPt& b = P[(i + 1) % n];
        float m[3] = {a.nx + b.nx, a.ny + b.ny, a.nz + b.nz};
        const float ml = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        if (ml > 0.0f)
            for (float& v : m)
                v /= ml;
        const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        float w[3] = {d[1] * m[2] - d[2] * m[1], d[2] * m[0] - d[0] * m[2], d[0] * m[1] - d[1] * m[0]};
        const float wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        if (wl > 0.0f)
            for (float& v : w)
                v /= wl;
        frames[i] = a;
        frames[i].nx = w[0];
        frames[i].ny = w[1];
        frames[i].nz = w[2];
    }
}

void CQNLPLSegmentation::BuildLineFrames(const CObjPtCloud& line, std::vector<CQNLPt>& sides,
                                         std::vector<CQNLPt>& tangents)
{
    BuildSideFrames(line, sides);
    const std::vector<CQNLPt>& P = line.m_Points;
    const size_t n = P.size();
    tangents.assign(n, CQNLPt{});
    auto unitDir = [](const CQNLPt& a, const CQNLPt& b, float* d) {
        d[0] = b.x - a.x;
        d[1] = b.y - a.y;
        d[2] = b.z - a.z;
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (l > 0.0f)
            for (int k = 0; k < 3; ++k)
                d[k] /= l;
    };
    for (size_t i = 0; i < n; ++i) {
        float d0[3], d1[3];
        unitDir(P[i], P[(i + 1) % n], d0);
        unitDir(P[(i + 1) % n], P[(i + 2) % n], d1);
        float u[3] = {(d0[0] + d1[0]) / 2, (d0[1] + d1[1]) / 2, (d0[2] + d1[2]) / 2};
        const float l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (l > 0.0f)
            for (float& v : u)
                v /= l;
        // Entry i belongs to point i + 1, one place later than the side frame with the same index.
        tangents[i] = P[(i + 1) % n];
        tangents[i].nx = u[0];
        tangents[i].ny = u[1];
        tangents[i].nz = u[2];
    }
}

void CQNLPLSegmentation::ClassifyBySectors(std::vector<CQNLPt>& points, const CObjPtCloud& line)
{
    std::vector<CQNLPt> frames;
    BuildSideFrames(line, frames);
    const int n = static_cast<int>(frames.size());
    for (CQNLPt& p : points) {
        // The line must not be empty; the callers reject fewer than 3 points beforehand.
        const CQNLPt& f = frames[static_cast<size_t>(SectorOf(p, n))];
        const float side = (p.x - f.x) * f.nx + (p.y - f.y) * f.ny + (p.z - f.z) * f.nz;
        // A point exactly on the plane, or in a sector with a zero side direction, gets 0.
        p.state = side > 0.0f ? 1 : 0;
    }
}

int CQNLPLSegmentation::SplitCloudBySectors(CObjPtCloud* cloud, CObjPtCloud* line, CObjPtCloud* positive,
                                            CObjPtCloud* negative)
{
    if (!cloud || !line || !positive || !negative || line->m_Points.size() < 3)
        return -1;
    ClassifyBySectors(cloud->m_Points, *line);
    for (const CQNLPt& p : cloud->m_Points)
        (p.state == 1 ? positive : negative)->m_Points.push_back(p);
    positive->CalcBoundingBox();
    negative->CalcBoundingBox();
    return 0;
}
