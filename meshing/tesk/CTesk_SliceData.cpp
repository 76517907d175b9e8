// The slice container: plane sections, radial slicing, the slice frame, the slice files and the
// tracker constants.
#include "meshing/tesk/CTesk_SliceData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgramSettings.h"
#include "core/services/CQNLProgress.h"
#include "meshing/tesk/CTesk_PointCloudGrid.h"
#include "objects/io/CQNLExportData.h"

namespace {

constexpr float kPi = 3.1415927f;

// Box of the cloud's present points, set through SetBox (an empty cloud keeps its box).
void SetBoxOfPoints(CTesk_PointCloud& cloud)
{
    // Without this return an empty cloud would get the inverted start limits as its box.
    if (cloud.GetNumPoints() == 0)
        return;
    float b[6] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    for (const CTesk_Point* p : cloud.GetPoints()) {
        b[0] = std::min(b[0], p->x), b[1] = std::max(b[1], p->x);
        b[2] = std::min(b[2], p->y), b[3] = std::max(b[3], p->y);
        b[4] = std::min(b[4], p->z), b[5] = std::max(b[5], p->z);
    }
    cloud.SetBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

} // namespace

// The casts cut off fractions. Example: 110 slices give 5 and 3 for tracker 1, 5 and 5 for tracker
// 2, 11 and 3 for tracker 3. With few slices the values drop to 0, n / 30 already below 30 slices.
// Numbers other than 1 and 2 get the settings of tracker 3.
CTesk_TrackerSettings CTesk_TrackerSettings::For(int tracker, int numSlices)
{
    const float n = static_cast<float>(numSlices);
    switch (tracker) {
    case 1:
        return {2, 3, static_cast<int>(0.05f * n), static_cast<int>(n / 30), 1.5f, 5, 2, 0.015f, 0.04f, 6,
                "***Tracker1 statistics\n"};
    case 2:
        return {2, 6, static_cast<int>(0.05f * n), static_cast<int>(n / 20), 2.0f, 5, 2, 0.015f, 0.04f, 6,
                "***Tracker2 statistics\n"};
    default:
        return {2, 3, static_cast<int>(0.1f * n), static_cast<int>(n / 30), 1.5f, 5, 2, 0.015f, 0.04f, 6,
                "***Tracker3 statistics\n"};
    }
}

// The work cloud does not own its points: SliceCloud hands them on to the owning halves, and
// clearing it must not delete them.
CTesk_SliceData::CTesk_SliceData() : m_pWork(std::make_unique<CTesk_PointCloud>(false)) {}

CTesk_SliceData::~CTesk_SliceData() = default;

// Collects the points closer to the plane than t, joins each to its nearest partner across the
// plane and keeps the crossing. t is a distance only if n has unit length. The source's points are
// copied, not changed.
void CTesk_SliceData::CutCloudByPlane(CTesk_PointCloud& source, CTesk_PointCloud& target, const float* p0,
                                      const float* n, float t)
{
    const float* box = source.GetBox();
    CTesk_PointCloud nearPoints(true), onPoints(true);
    // The source's box also holds for these two clouds: band points are copies of its points, and
    // each crossing lies between two of them.
    nearPoints.SetBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    onPoints.SetBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    auto offset = [&](const CTesk_Point& s) {
        const float d[3] = {p0[0] - s.x, p0[1] - s.y, p0[2] - s.z};
        // Positive on the side the normal points away from. Example: for the plane z = 3 with the
        // normal up, a point at z = 5 gives -2 and gets state -1.
        return m_TeskMath.DotProduct(d, n);
    };
    for (const CTesk_Point* s : source.GetPoints()) {
        const float e = offset(*s);
        if (std::fabs(e) >= t)
            continue;
        auto* copy = new CTesk_Point(s->x, s->y, s->z);
        // A point exactly on the plane is a section point already and has no side on which to look
        // for a partner.
        if (e == 0.0f) {
            onPoints.PushPoint(copy);
            continue;
        }
        copy->state = e < 0 ? -1 : 1;
        nearPoints.PushPoint(copy);
    }
    if (nearPoints.GetNumPoints() == 0)
        return;
    // Each band point meets its nearest partner on the other side; their segment crosses the
    // plane at the section point.
    CTesk_PointCloudGrid* grid = nearPoints.GetGrid();
    CTesk_PointCloud found(false);
    for (const CTesk_Point* s : nearPoints.GetPoints()) {
        found.Clear();
        // Both partners lie within t of the plane, so 2 t reaches straight across the whole band.
        grid->FindInRadius(*s, 2 * t, found);
        const CTesk_Point* partner = nullptr;
        float best = 0;
        for (const CTesk_Point* m : found.GetPoints()) {
            // Skips points on the same side, including s itself.
            if (m->state != -s->state)
                continue;
            const float d = m_TeskMath.SquaredDistance(s, m);
            if (!partner || d < best)
                partner = m, best = d;
        }
        if (!partner)
            continue;
        const float ms[3] = {partner->x - s->x, partner->y - s->y, partner->z - s->z};
        // Example: s at offset 1 and its partner at -3 give 1 / 4 = 0.25, a quarter of the way to
        // the partner. The offsets have opposite signs, so the denominator is their summed
        // distance from the plane and w lies between 0 and 1.
        const float w = offset(*s) / m_TeskMath.DotProduct(ms, n);
        onPoints.PushPoint(new CTesk_Point(s->x + w * ms[0], s->y + w * ms[1], s->z + w * ms[2]));
    }
    // Two points that are each other's nearest partner yield the same crossing twice, so the
    // result is thinned.
    onPoints.ReduceByHashGrid(target, t / 2);
}

int CTesk_SliceData::SliceCloud(CTesk_PointCloud& source, int n, float t)
{
    const int timer = m_pMonitor->StartTimer();
    n = std::max(n, 0);
    // Each plane through the axis yields two opposite slices, so the count must be even: 59
    // becomes 60. A negative count has become 0 and leaves no slices.
    n += n % 2;
    m_Slices.clear();
    m_Slices.resize(static_cast<size_t>(n));
    const int m = n / 2;
    const float step = m > 0 ? kPi / static_cast<float>(m) : 0.0f;
    int result = 0;
    for (int i = 0; i < m; ++i) {
        QnlProgress().SetProgress(1000 * i / m);
        // The planes cover half a turn. Example: 60 slices need 30 planes, 6 degrees apart, and
        // slice i lies opposite slice i + 30.
        const float theta = static_cast<float>(i) * step;
        const float s = std::sin(theta), c = std::cos(theta);
        const float origin[3] = {0, 0, 0}, normal[3] = {s, c, 0};
        m_pWork->Clear();
        CutCloudByPlane(source, *m_pWork, origin, normal, t);
        auto a = std::make_unique<CTesk_PointCloud>(true);
        auto b = std::make_unique<CTesk_PointCloud>(true);
        // The sign of the position along the plane's horizontal direction (c, -s) splits the
        // section at the axis. At theta 0, points with negative x go to a and the others to b. The
        // halves own the points from here on.
        for (CTesk_Point* p : m_pWork->GetPoints())
            (c * p->x - s * p->y < 0 ? a : b)->PushPoint(p);
        m_pWork->Clear();
        // Only noted, not a reason to stop: the loop still fills both slots, so no entry of
        // m_Slices stays null.
        if (a->GetNumPoints() < 3 || b->GetNumPoints() < 3)
            result = -1;
        auto makeSlice = [&](std::unique_ptr<CTesk_PointCloud> points, float dx, float dy) {
            auto slice = std::make_unique<OneSlice>();
            slice->m_Direction[0] = dx;
            slice->m_Direction[1] = dy;
            ToSliceFrame(*points, slice->m_Direction);
            slice->m_pRawPoints = std::move(points);
            return slice;
        };
        // The halves get opposite directions, so that in both slice frames the second coordinate
        // counts outward from the axis.
        m_Slices[static_cast<size_t>(i)] = makeSlice(std::move(b), -s, -c);
        m_Slices[static_cast<size_t>(i + m)] = makeSlice(std::move(a), s, c);
    }
    QnlProgress().SetProgress(0);
    m_pMonitor->LogElapsed(timer, "Slicing cloud");
    return result;
}

// Rotates the cloud into the frame whose third axis is d, or back. d must have unit length: only
// then are the rows orthonormal and the transpose used for the way back is the inverse.
void CTesk_SliceData::TransformFrame(CTesk_PointCloud& cloud, const float* d, bool backward)
{
    const float dx = d[0], dy = d[1], dz = d[2];
    const float dz2 = dz * dz;
    // For a vertical d the horizontal length is near 0 and the divisions below would fail. The
    // cloud stays as it is in both directions, so going there and back still agrees.
    if (dz2 > 0.999999f && dz2 < 1.00001f)
        return;
    const float hh = dx * dx + dy * dy;
    const float h = std::sqrt(hh);
    // Example: d = (0, -1, 0) takes the point (4, 0, 7) to (-7, 4, 0). The first coordinate is the
    // negated height, so ascending order runs from the top down, and the second is the distance
    // from the axis.
    const float r = std::sqrt(dx * dx * dz2 + dy * dy * dz2 + hh * hh);
    // Rows: u, v, w.
    const float m[3][3] = {{dz * dx / r, dz * dy / r, -hh / r}, {-dy / h, dx / h, 0}, {dx, dy, dz}};
    for (CTesk_Point* p : cloud.GetPoints()) {
        const float x = p->x, y = p->y, z = p->z;
        if (backward)
            p->SetCoords(m[0][0] * x + m[1][0] * y + m[2][0] * z, m[0][1] * x + m[1][1] * y + m[2][1] * z,
                         m[0][2] * x + m[1][2] * y + m[2][2] * z);
        else
            p->SetCoords(m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
                         m[2][0] * x + m[2][1] * y + m[2][2] * z);
    }
    SetBoxOfPoints(cloud);
}

void CTesk_SliceData::ToSliceFrame(CTesk_PointCloud& cloud, const float* d)
{
    TransformFrame(cloud, d, false);
}

// Undoes ToSliceFrame, up to rounding, when given the same d.
void CTesk_SliceData::FromSliceFrame(CTesk_PointCloud& cloud, const float* d)
{
    TransformFrame(cloud, d, true);
}

// The slice keeps ownership of the profile. The pointer is null until a profile has been made, and
// the next SliceCloud invalidates it by discarding the slices.
CTesk_PointCloud* CTesk_SliceData::GetSlice(int index, int& lineIndex)
{
    OneSlice& slice = Slice(index);
    lineIndex = slice.m_nLineIndex;
    return slice.m_pProfile.get();
}

void CTesk_SliceData::WriteSlices(const std::string& name)
{
    const std::string folder = QnlProgramSettings().dataPath;
    // Without a data folder the files are skipped silently, and the caller's run goes on.
    if (folder.empty())
        return;
    std::vector<CTesk_PointCloud*> profiles, raw;
    for (const auto& slice : m_Slices) {
        // Missing clouds are passed as null and not left out, so that position i means slice i in
        // both lists.
        profiles.push_back(slice ? slice->m_pProfile.get() : nullptr);
        raw.push_back(slice ? slice->m_pRawPoints.get() : nullptr);
    }
    CQNLExportData exporter;
    exporter.WriteBinaryPointCloud((std::filesystem::path(folder) / name).string(), profiles);
    // Example: "slices.pcr" is joined by "raw_slices.pcr", which holds the points in the slice
    // frame as SliceCloud stored them.
    exporter.WriteBinaryPointCloud((std::filesystem::path(folder) / ("raw_" + name)).string(), raw);
}
