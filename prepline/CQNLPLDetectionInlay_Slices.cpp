// Inlay detection along the estimated line: the cross sections, the guide frames and the dips.

#include <cmath>
#include <string>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "platform/StrFormat.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "prepline/PLGuideCurve.h"

namespace {

int Wrap(int i, int n)
{
    // The % operator keeps the sign of i, so n is added once more: for n = 10, -1 becomes 9 and 23
    // becomes 3.
    return ((i % n) + n) % n;
}

} // namespace

// Works in two passes. The first cuts the sections in model coordinates and snaps each guide point
// to its section; the second builds the frames and transforms the sections. They cannot be merged,
// because a normal may still be flipped once all of them are known, and that would turn its frame.
int CQNLPLDetectionInlay::SliceAlongCurve(CObjPtCloud* cloud, const CObjPtCloud* guide, int count, float width,
                                          std::vector<CQNLPLInlaySlice>& slices)
{
    QnlProgress().SetStatusText("Slicing cloud...", 0);
    const int timer = m_pMonitor->StartTimer();
    auto fail = [] {
        QnlProgress().SetProgress(0);
        QnlProgress().SetStatusText("Ready", 0);
        return -1;
    };
    slices.clear();
    // Negative counts are limited to 0 because the cast would turn them into a huge size; the
    // count itself is rejected further down.
    slices.resize(static_cast<size_t>(std::max(count, 0)));
    const float a = cloud->GetAvgPointDistance();
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * a);
    CObjPtCloud points, tangents;
    PLResampleGuideCurve(guide, count, &points, &tangents);
    if (count < 1 || points.GetNumPoints() != count)
        return fail();
    for (CQNLPt& p : cloud->m_Points)
        p.state = 0;
    CQNLPtCloudFunc func;
    for (int i = 0; i < count; ++i) {
        QnlProgress().SetProgress(i * 1000 / count);
        CQNLPt& P = points.m_Points[static_cast<size_t>(i)];
        const CQNLPt& T = tangents.m_Points[static_cast<size_t>(i)];
        const float origin[3] = {P.x, P.y, P.z}, normal[3] = {T.x, T.y, T.z};
        auto section = std::make_unique<CObjPtCloud>();
        func.CloudPlaneSection(cloud, section.get(), origin, normal, width, 2.5f);
        if (section->GetNumPoints() < 3)
            return fail();
        section->CalcBoundingBox();
        // P is changed in place, so the frame is later centred on the snapped point, although the
        // section was cut through the original one.
        SnapGuidePoint(cloud, *section, T, 5.0f * a, P);
        slices[static_cast<size_t>(i)].m_pSection = std::move(section);
    }
    if (MakeNormalsConsistent(points.m_Points) != 0)
        return fail();
    for (int i = 0; i < count; ++i) {
        CQNLPLInlaySlice& slice = slices[static_cast<size_t>(i)];
        GuideFrame(points.m_Points[static_cast<size_t>(i)], tangents.m_Points[static_cast<size_t>(i)],
                   slice.m_Rotation, slice.m_Translation);
        func.TransformCloud(slice.m_pSection.get(), slice.m_pSection.get(), slice.m_Rotation, slice.m_Translation);
    }
    ClassifySlices(slices);
    m_pMonitor->LogElapsed(timer, "Slicing cloud");
    QnlProgress().SetProgress(0);
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

// Moves the guide point to the closest section point and takes the cloud normal there, turned to
// the side of the old normal. If no normal can be calculated, the old one is kept. In both cases
// the part along the tangent, which must have unit length, is removed: (0, 0.6, 0.8) with tangent
// (0, 0, 1) becomes (0, 1, 0).
void CQNLPLDetectionInlay::SnapGuidePoint(CObjPtCloud* cloud, const CObjPtCloud& section, const CQNLPt& tangent,
                                          float radius, CQNLPt& guide)
{
    const CQNLPt* nearest = nullptr;
    float best = 0.0f;
    for (const CQNLPt& p : section.m_Points) {
        const float dx = p.x - guide.x, dy = p.y - guide.y, dz = p.z - guide.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (!nearest || d < best) {
            nearest = &p;
            best = d;
        }
    }
    if (!nearest)
        return;
    guide.x = nearest->x;
    guide.y = nearest->y;
    guide.z = nearest->z;
    const float position[3] = {guide.x, guide.y, guide.z};
    float n[3];
    if (cloud->CalcNormalAtPosition(position, radius, n) == 0) {
        const float sign = n[0] * guide.nx + n[1] * guide.ny + n[2] * guide.nz > 0.0f ? 1.0f : -1.0f;
        guide.nx = sign * n[0];
        guide.ny = sign * n[1];
        guide.nz = sign * n[2];
    }
    // The part of the normal in the slice plane.
    const float along = guide.nx * tangent.x + guide.ny * tangent.y + guide.nz * tangent.z;
    guide.nx -= along * tangent.x;
    guide.ny -= along * tangent.y;
    guide.nz -= along * tangent.z;
    m_pMath->Normalize(guide.nx, guide.ny, guide.nz);
}

// Treats the guide as a closed loop and finds the pairs i, i + 1 whose normals point to opposite
// sides. Going once round must end on the starting side, so the number of breaks has to be even.
// Flipping the points between two paired breaks then removes both: breaks 2 and 5 flip points 3, 4
// and 5.
int CQNLPLDetectionInlay::MakeNormalsConsistent(std::vector<CQNLPt>& guide)
{
    const int N = static_cast<int>(guide.size());
    if (N == 0)
        return 0;
    auto dot = [&guide, N](int i) {
        const CQNLPt &a = guide[static_cast<size_t>(i)], &b = guide[static_cast<size_t>((i + 1) % N)];
        return a.nx * b.nx + a.ny * b.ny + a.nz * b.nz;
    };
    std::vector<int> breaks;
    int extra = -1;
    size_t extraAt = 0;
    float extraDot = 0.0f;
    for (int i = 0; i < N; ++i) {
        const float d = dot(i);
        if (d < 0.0f) {
            breaks.push_back(i);
        } else if (extra < 0 || std::fabs(d) < extraDot) {
            extra = i;
            extraDot = std::fabs(d);
            // The number of breaks found so far is the position at which this pair would have to
            // be inserted to keep the list ascending.
            extraAt = breaks.size();
        }
    }
    if (breaks.size() % 2 == 1) {
        // The pair closest to perpendicular becomes a further flip; with none left the normals
        // cannot be made consistent.
        if (extra < 0)
            return -1;
        breaks.insert(breaks.begin() + static_cast<long>(extraAt), extra);
    }
    const size_t B = breaks.size();
    if (B == 0)
        return 0;
    int covered = 0;
    // Adds up how many points the first choice of runs would flip. With N = 10 and breaks 1 and 8
    // that is 7, more than half, so the complementary run from 8 round to 1 is used and flips only
    // 9, 0 and 1.
    for (size_t k = 0; k + 1 < B; k += 2)
        covered += breaks[k + 1] - breaks[k];
    // Runs b_2k + 1 ... b_2k+1, or the complementary runs when those cover more than half.
    const size_t offset = 2 * covered > N ? 1 : 0;
    std::vector<int> flipped;
    for (size_t k = offset; k < B + offset; k += 2) {
        // With offset 1 the last run starts at the highest break and ends at the first, hence the
        // modulo on both indices.
        const int from = breaks[k % B], to = breaks[(k + 1) % B];
        const int length = Wrap(to - from, N);
        for (int m = 1; m <= length; ++m) {
            CQNLPt& p = guide[static_cast<size_t>(Wrap(from + m, N))];
            p.nx = -p.nx;
            p.ny = -p.ny;
            p.nz = -p.nz;
            flipped.push_back(Wrap(from + m, N));
        }
    }
    if (!flipped.empty()) {
        std::string text = StrFormat("%d nrvs inverted: ", static_cast<int>(flipped.size()));
        for (int i : flipped)
            text += StrFormat("%d  ", i);
        m_pMonitor->Log(text + "\n");
    }
    return 0;
}

// The rows are x = n x m, the guide normal n, and m, the reversed tangent. The normal must be of
// unit length and perpendicular to the tangent, as SnapGuidePoint prepares it. Normal (0, 0, 1)
// and tangent (1, 0, 0) give x = (0, -1, 0).
void CQNLPLDetectionInlay::GuideFrame(const CQNLPt& guide, const CQNLPt& tangent, float* R, float* t)
{
    const float n[3] = {guide.nx, guide.ny, guide.nz};
    const float m[3] = {-tangent.x, -tangent.y, -tangent.z};
    const float x[3] = {n[1] * m[2] - n[2] * m[1], n[2] * m[0] - n[0] * m[2], n[0] * m[1] - n[1] * m[0]};
    for (int c = 0; c < 3; ++c) {
        R[c] = x[c];
        R[3 + c] = n[c];
        R[6 + c] = m[c];
    }
    const float P[3] = {guide.x, guide.y, guide.z};
    // Places the guide point at the origin, from which OrientProfile and TrimProfileStart measure.
    for (int r = 0; r < 3; ++r)
        t[r] = -(R[3 * r] * P[0] + R[3 * r + 1] * P[1] + R[3 * r + 2] * P[2]);
}

// Looks for dips of the closed guide curve, using the height of each slice origin and the angle
// between the slice normal and the vertical. That normal follows the curve, so the angle is large
// where the curve is level and small where it is steep. A dip is thus a level floor, type 1,
// between two steep flanks, type 2.
void CQNLPLDetectionInlay::ClassifySlices(std::vector<CQNLPLInlaySlice>& slices)
{
    const int N = static_cast<int>(slices.size());
    if (N < 2)
        return;
    std::vector<float> H(static_cast<size_t>(N)), A(static_cast<size_t>(N));
    const float up[3] = {0.0f, 0.0f, 1.0f};
    for (int i = 0; i < N; ++i) {
        const CQNLPLInlaySlice& s = slices[static_cast<size_t>(i)];
        const float* R = s.m_Rotation;
        const float* t = s.m_Translation;
        // The origin R^T (0 - t) and the plane normal R^T (0, 0, 1) in model coordinates.
        H[static_cast<size_t>(i)] = -(R[2] * t[0] + R[5] * t[1] + R[8] * t[2]);
        const float normal[3] = {R[6], R[7], R[8]};
        float angle = m_pMath->AngleBetween(normal, up);
        // A plane has two opposite normals, so angles above 90 degrees are folded back: 2.8
        // becomes about 0.34.
        if (angle > 1.5707964f)
            angle = 3.1415927f - angle;
        A[static_cast<size_t>(i)] = angle;
    }
    auto h = [&H, N](int i) { return H[static_cast<size_t>(Wrap(i, N))]; };
    auto a = [&A, N](int i) { return A[static_cast<size_t>(Wrap(i, N))]; };
    const auto [lowIt, highIt] = std::minmax_element(H.begin(), H.end());
    // The threshold lies 30 percent of the way up from the lowest to the highest origin; heights
    // from 2 to 12 give 5.
    const float T = 0.7f * *lowIt + 0.3f * *highIt;
    // Length limits for each part of a dip: with 200 slices, 5 to 50.
    const float quarter = static_cast<float>(N) * 0.25f, least = static_cast<float>(N) * 0.025f;
    auto within = [quarter, least](int length) {
        return static_cast<float>(length) >= least && static_cast<float>(length) <= quarter;
    };
    int i = N;
    int firstStart = -1;
    for (int guard = 0; guard < 4 * N; ++guard) {
        int steps = 0;
        // Advances to the next place where the height falls through the threshold. The step limit
        // ends the walk if there is none.
        while (!(h(i) >= T && h(i + 1) <= T) && steps++ < 2 * N)
            ++i;
        const int s = i + 1;
        if (firstStart < 0)
            firstStart = s;
        else if (s - N >= firstStart)
            break;
        int k = s;
        // k is the first slice back at the threshold, or a quarter of the loop further on if that
        // comes sooner.
        for (int taken = 0; h(k) < T && static_cast<float>(taken) < quarter; ++taken)
            ++k;
        int m = s;
        // The most level slice of the low stretch serves as the middle of the floor; of equal
        // angles the first is taken.
        for (int c = s; c <= k; ++c)
            if (a(c) > a(m))
                m = c;
        const float g = a(m);
        float u = a(m);
        for (int c = m; c <= k; ++c)
            u = std::min(u, a(c));
        // The floor ends where the angle falls to halfway between its peak and the lowest value up
        // to k. For 1.5 and 0.9 the limit is 1.2, and w is the last slice of the unbroken run
        // above it.
        const float v = (g + u) / 2.0f;
        int w = m;
        if (a(m) > v)
            while (w + 1 <= k && a(w + 1) > v)
                ++w;
        int e = w + 1;
        // The flank goes on while the angle stays below that limit, even beyond k, but for less
        // than a quarter of the loop.
        for (int c = w + 1; static_cast<float>(c) < static_cast<float>(w) + quarter; ++c) {
            if (a(c) < v)
                e = c;
            else
                break;
        }
        // The same search towards smaller indices, with its own limit G because the two flanks can
        // differ in steepness; q becomes the first floor slice and j the outer end of the flank.
        float E = a(m);
        for (int c = m; c >= s; --c)
            E = std::min(E, a(c));
        const float G = (g + E) / 2.0f;
        int q = m;
        if (a(m) > G)
            while (q - 1 >= s && a(q - 1) > G)
                --q;
        int j = q - 1;
        for (int c = q - 1; static_cast<float>(c) >= static_cast<float>(q) - quarter; --c) {
            if (a(c) < G)
                j = c;
            else
                break;
        }
        // The three parts must each have a plausible length, otherwise the types stay unchanged.
        // With 200 slices, j = 50, q = 60, w = 79 and e = 88 give 20, 10 and 9: slices 60 to 79
        // become type 1, 50 to 59 and 80 to 88 type 2.
        if (within(w - q + 1) && within(q - j) && within(e - w)) {
            for (int c = j; c <= e; ++c)
                slices[static_cast<size_t>(Wrap(c, N))].m_nType = c >= q && c <= w ? 1 : 2;
        }
        // Since e lies beyond the start s, the search moves forward in each round, whether or not
        // the dip was accepted.
        i = e + 1;
    }
}
