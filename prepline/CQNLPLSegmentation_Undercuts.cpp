// The sector classification with the undercut regions of a stump flagged, for the undercut viewer.

#include <cmath>

#include "fitting/CCalcFitPlane.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "prepline/CQNLPLSegmentation.h"

namespace {

// The pointer to the line is tested before its size, and the regions must come in pairs without
// null entries, because FindUndercutDepth dereferences them unchecked.
bool ValidInput(const std::vector<CQNLPt>& points, const CObjPtCloud* line, const std::vector<CObjPtCloud*>& regions,
                const std::vector<unsigned char>& flags, const std::vector<float>& depths)
{
    if (!line || line->m_Points.size() < 3 || regions.size() % 2 != 0 || flags.size() != points.size() ||
        depths.size() != points.size())
        return false;
    for (const CObjPtCloud* region : regions)
        if (!region)
            return false;
    return true;
}

} // namespace

int CQNLPLSegmentation::ClassifyMeshWithUndercuts(CObjTriMesh* mesh, CObjPtCloud* line,
                                                  const std::vector<CObjPtCloud*>& regions,
                                                  std::vector<unsigned char>& flags, std::vector<float>& depths)
{
    return mesh ? ClassifyWithUndercuts(mesh->m_Points, line, regions, flags, depths) : -1;
}

int CQNLPLSegmentation::ClassifyCloudWithUndercuts(CObjPtCloud* cloud, CObjPtCloud* line,
                                                   const std::vector<CObjPtCloud*>& regions,
                                                   std::vector<unsigned char>& flags, std::vector<float>& depths)
{
    return cloud ? ClassifyWithUndercuts(cloud->m_Points, line, regions, flags, depths) : -1;
}

int CQNLPLSegmentation::ClassifyWithUndercuts(std::vector<CQNLPt>& points, CObjPtCloud* line,
                                              const std::vector<CObjPtCloud*>& regions,
                                              std::vector<unsigned char>& flags, std::vector<float>& depths)
{
    if (!ValidInput(points, line, regions, flags, depths))
        return -1;
    // The sector count must be set before MarkUndercuts, which uses it for the sector of each
    // point and for the wrap-around inside the regions.
    m_nSectors = static_cast<int>(line->m_Points.size());
    // The states must be ready first, since MarkUndercuts copies them into the flags.
    ClassifyBySectors(points, *line);
    MarkUndercuts(points, regions, flags, depths);
    return 0;
}

void CQNLPLSegmentation::MarkUndercuts(const std::vector<CQNLPt>& points, const std::vector<CObjPtCloud*>& regions,
                                       std::vector<unsigned char>& flags, std::vector<float>& depths)
{
    for (size_t i = 0; i < points.size(); ++i) {
        flags[i] = static_cast<unsigned char>(points[i].state);
        float depth = 0.0f;
        if (FindUndercutDepth(points[i], SectorOf(points[i], m_nSectors), regions, depth) == 1) {
            // The flag becomes 2 or 3: 3 means on the positive side of the line and inside an
            // undercut. Depths of other points are not written, so they keep the zero the caller
            // put there.
            flags[i] = static_cast<unsigned char>(flags[i] + 2);
            depths[i] = depth;
        }
    }
}

bool CQNLPLSegmentation::RegionCoversSector(int d, int c, int k, int n)
{
    if (c == n)
        return true;
    if (n <= 0 || c <= 0)
        return false;
    // f is the sector of the last point that still has a successor. With d = 350, c = 20 and n =
    // 360, f = 368 % 360 = 8, so the range wraps and covers k >= 350 or k <= 8.
    const int f = (d + c - 2) % n;
    return d < f ? (d <= k && k <= f) : (k >= d || k <= f);
}

void CQNLPLSegmentation::BorderSide(const CObjPtCloud& border, int l, float* W)
{
    const CQNLPt& a = border.m_Points[static_cast<size_t>(l)];
    const CQNLPt& b = border.m_Points[static_cast<size_t>(l + 1) % border.m_Points.size()];
    CObjPtCloud segment;
    // In a cloud of two points, frame 0 describes the way from a to b; frame 1 is the way back and
    // is ignored.
    segment.m_Points = {a, b};
    std::vector<CQNLPt> frames;
    BuildSideFrames(segment, frames);
    W[0] = frames[0].nx;
    W[1] = frames[0].ny;
    W[2] = frames[0].nz;
}

// The regions are tried in list order and the first that contains the point supplies the depth.
// When the result is 0, depth is not touched.
int CQNLPLSegmentation::FindUndercutDepth(const CQNLPt& p, int k, const std::vector<CObjPtCloud*>& regions,
                                          float& depth)
{
    const int e = m_nSectors;
    for (size_t j = 0; j + 1 < regions.size(); j += 2) {
        const CObjPtCloud& tops = *regions[j];
        const CObjPtCloud& exits = *regions[j + 1];
        const int c = tops.GetNumPoints();
        const int d = tops.m_nScanId;
        if (!RegionCoversSector(d, c, k, e))
            continue;
        // The position of sector k within the region, kept non-negative across the wrap: k = 3, d
        // = 350, e = 360 gives -347 + 360 = 13.
        const int l = ((k - d) % e + e) % e;
        // Both borders need the segment from point l to the next one.
        if (l + 1 >= c && c != e)
            continue;
        if (l >= exits.GetNumPoints() || (l + 1 >= exits.GetNumPoints() && exits.GetNumPoints() != e))
            continue;
        float W[3];
        BorderSide(tops, l, W);
        const CQNLPt& P0 = tops.m_Points[static_cast<size_t>(l)];
        // The point has to be on the non-positive side of the tops border and, below, on the
        // non-negative side of the exits border. A degenerate segment has a zero direction and
        // excludes nothing.
        if ((p.x - P0.x) * W[0] + (p.y - P0.y) * W[1] + (p.z - P0.z) * W[2] > 0.0f)
            continue;
        BorderSide(exits, l, W);
        const CQNLPt& Q0 = exits.m_Points[static_cast<size_t>(l)];
        if ((p.x - Q0.x) * W[0] + (p.y - Q0.y) * W[1] + (p.z - Q0.z) * W[2] < 0.0f)
            continue;
        const CQNLPt& P1 = tops.m_Points[static_cast<size_t>(l + 1) % tops.m_Points.size()];
        const CQNLPt& Q1 = exits.m_Points[static_cast<size_t>(l + 1) % exits.m_Points.size()];
        // Two neighbouring tops and the two exits belonging to them need not be coplanar, so a
        // plane is fitted to all four.
        const float corners[12] = {P0.x, P0.y, P0.z, P1.x, P1.y, P1.z, Q0.x, Q0.y, Q0.z, Q1.x, Q1.y, Q1.z};
        float centre[3], normal[3];
        if (CCalcFitPlane().FitPlaneArray(corners, 4, centre, normal) != 0)
            continue;
        // The distance is unsigned, so it does not tell on which side of the plane the point lies.
        depth = m_pMath->AbsPlaneDistance(&p.x, centre, normal);
        return 1;
    }
    return 0;
}
