/*
 * Turns a set of scans, whose ids are their turntable angles in degrees, into one camera-frame
 * matrix per scan. MatchRotationScans sorts the scans, has CDravinRotZAlign find the shift along
 * the displacement direction and places copies of the points with CDravinRotScanning. For modes
 * from 1 upwards the simultaneous matching refines these placements, and its transforms are
 * composed onto them before ToCameraMatrix converts the result. The calibration record is shared
 * by the whole process and must be filled before a run. Angles are read from the original scans,
 * because the ids of the copies are overwritten with parameter masks.
 */
#include "scanmodules/dravin/CDravinMatching.h"

#include <algorithm>
#include <memory>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/dravin/CDravinRotScanning.h"
#include "scanmodules/dravin/CDravinRotZAlign.h"
#include "scanmodules/dravin/DravinOptions.h"

namespace {

// Refinement settings of every mode: search radius 10, tolerance 3.5 (clouds without
// normals), 500 samples per cloud, preset 1, at least 10 pairs, no sample display, log on.
constexpr float kRadiusFactor = 10.0f;
constexpr float kToleranceFactor = 3.5f;
constexpr int kSamples = 500;
constexpr int kPreset = 1;
constexpr int kMinPairs = 10;

// b := a o b for 12-float transforms (rotation column by column).
void Compose(const float* a, float* b)
{
    // The product is built in a buffer because later rows still read elements of b that earlier
    // rows would already have overwritten.
    float out[12];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[3 * c + r] = a[r] * b[3 * c] + a[3 + r] * b[3 * c + 1] + a[6 + r] * b[3 * c + 2];
        out[9 + r] = a[r] * b[9] + a[3 + r] * b[10] + a[6 + r] * b[11] + a[9 + r];
    }
    std::copy(out, out + 12, b);
}

} // namespace

// Works on a copy, so the caller's list keeps its order. Matrix i of MatchRotationScans belongs to
// entry i of this order, so sorting the same selection again pairs matrices with scans.
std::vector<CObjPtCloud*> CDravinMatching::SortedByScanId(const std::vector<CObjPtCloud*>& scans)
{
    std::vector<CObjPtCloud*> sorted = scans;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CObjPtCloud* a, const CObjPtCloud* b) { return a->m_nScanId < b->m_nScanId; });
    return sorted;
}

const char* CDravinMatching::ModeLine(int mode)
{
    switch (mode) {
    case 0: return "nur Kameraverschiebung\n";
    case 1: return "Kameraverschiebung + Matching frei\n";
    case 2: return "Kameraverschiebung + Matching translatorisch\n";
    default: return "Kameraverschiebung + Matching translatorisch XY\n";
    }
}

void CDravinMatching::ToCameraMatrix(const float* T, float g, float* M)
{
    // R(r, c) = T[3 c + r]; with S = [[0, -1, 0], [-1, 0, 0], [0, 0, 1]]: S R S and S t / g.
    auto R = [T](int r, int c) { return T[3 * c + r]; };
    // The translation leaves in units of g: with g = 0.5 and t = (1, 2, 3) the last column becomes
    // (-4, -2, 6).
    const float rows[16] = {R(1, 1),  R(1, 0),  -R(1, 2), -T[10] / g, R(0, 1), R(0, 0), -R(0, 2), -T[9] / g,
                            -R(2, 1), -R(2, 0), R(2, 2),  T[11] / g,  0,       0,       0,        1};
    // Adding 0 turns the negated zeros into plain ones, which the log shows as 0.000000.
    for (int k = 0; k < 16; ++k)
        M[k] = rows[k] + 0.0f;
}

void CDravinMatching::FromCameraMatrix(const float* M, float g, float* R, float* t)
{
    // R = S M S, t = g S m: the same swap of x and y with the signs of S.
    auto m = [M](int r, int c) { return M[4 * r + c]; };
    // S is its own inverse, so the same swap serves both directions. R is filled row by row,
    // whereas ToCameraMatrix reads its rotation column by column; a round trip needs a transpose
    // in between.
    const float rows[9] = {m(1, 1), m(1, 0), -m(1, 2), m(0, 1), m(0, 0), -m(0, 2), -m(2, 1), -m(2, 0), m(2, 2)};
    std::copy(rows, rows + 9, R);
    t[0] = -g * m(1, 3);
    t[1] = -g * m(0, 3);
    t[2] = g * m(2, 3);
}

void CDravinMatching::LogCameraMatrices(const float* matrices, int count)
{
    for (int i = 0; i < count; ++i) {
        const float* M = matrices + 16 * static_cast<size_t>(i);
        // Each printed line is a column of M, so the translation appears as the fourth line of a
        // block.
        for (int k = 0; k < 4; ++k)
            m_pMonitor->LogFormat("  %f  %f  %f  %f\n", M[k], M[4 + k], M[8 + k], M[12 + k]);
        m_pMonitor->Log("\n");
    }
}

int CDravinMatching::MatchTranslationalXY(const std::vector<CObjPtCloud*>& working, float radiusFactor,
                                          float toleranceFactor, int samples, int preset, int minPairs,
                                          bool showSamples, bool verbose, float* transforms)
{
    const float* C = m_pCalibration->C;
    CQNLPtCloudFunc cloudFunc;
    std::vector<CQNLObject*> objects;
    for (CObjPtCloud* scan : working) {
        // The clouds are transformed in place and stay in the axis frame afterwards; the caller
        // goes on with the transforms alone.
        cloudFunc.InverseTransformCloud(scan, scan, C, m_pCalibration->c);
        scan->m_nScanId = 60;
        objects.push_back(scan);
    }
    float distance = 0.0f;
    int pairs = 0;
    const int result = m_Matching.UniversalMatching(objects, radiusFactor, toleranceFactor, samples, preset, minPairs,
                                                    showSamples, verbose, transforms, distance, pairs);
    if (result != 0)
        return result;
    // In scan coordinates a shift t of the axis frame is C (C^T (p - c) + t) + c = p + C t. The
    // offset c cancels, so only C is applied, and the rotation parts stay as the matching left
    // them. A shift of (1, 0, 0), for example, becomes the first column of C.
    for (size_t i = 0; i < working.size(); ++i) {
        float* t = transforms + 12 * i + 9;
        const float axis[3] = {t[0], t[1], t[2]};
        for (int r = 0; r < 3; ++r)
            t[r] = C[3 * r] * axis[0] + C[3 * r + 1] * axis[1] + C[3 * r + 2] * axis[2];
    }
    return 0;
}

int CDravinMatching::MatchRotationScans(const std::vector<CObjPtCloud*>& scans, int mode, bool singleProjections,
                                        float* matrices)
{
    // Without a resolution the camera-frame matrices would divide by zero, and without a
    // calibration no scan can be placed.
    const float g = QnlDravinOptions().Resolution;
    // The negated comparison also refuses a NaN resolution.
    if (!(g > 0.0f) || !QnlDravinCalibrationUsable(*m_pCalibration))
        return -2;
    const std::vector<CObjPtCloud*> sorted = SortedByScanId(scans);
    const int n = static_cast<int>(sorted.size());
    float d[3];
    QnlDravinDisplacementDirection(*m_pCalibration, d);
    CDravinRotZAlign align;
    float h = 0.0f;
    const int aligned = align.Align(sorted, 100, 3.5f, d, h);
    if (aligned != 0)
        return aligned;
    m_pMonitor->LogFormat("\nResult Z-Alignment, deltaH = %f\n", h);
    // From here on d holds the complete shift h d, which both the copied points and the
    // placement's translation use.
    for (float& v : d)
        v *= h;

    // Working copies placed by their angles: p -> R_i (p + h d) + t_i.
    std::vector<std::unique_ptr<CObjPtCloud>> working;
    std::vector<float> placed(12 * static_cast<size_t>(n)), refined(12 * static_cast<size_t>(n));
    CDravinRotScanning scanning;
    CQNLPtCloudFunc cloudFunc;
    for (int i = 0; i < n; ++i) {
        CObjPtCloud* scan = sorted[static_cast<size_t>(i)];
        auto copy = std::make_unique<CObjPtCloud>();
        copy->m_nScanId = scan->m_nScanId;
        copy->m_fAvgPointDistance = scan->GetAvgPointDistance();
        copy->m_Points.reserve(scan->m_Points.size());
        for (const CQNLPt& p : scan->m_Points) {
            CQNLPt q;
            q.x = p.x + d[0], q.y = p.y + d[1], q.z = p.z + d[2];
            copy->AddPoint(q);
        }
        float R[9], t[3];
        // The angle comes from the id in whole degrees: id 90 turns the scan by about 1.5708
        // radians.
        scanning.GetScanTransform(CDravinRotScanning::AngleOf(scan->m_nScanId), R, t);
        cloudFunc.TransformCloud(copy.get(), copy.get(), R, t);
        float* F = &placed[12 * static_cast<size_t>(i)];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                F[3 * c + r] = R[3 * r + c];
            // The placement is stored as one rigid transform of the unshifted points: R (p + d) +
            // t = R p + (R d + t). R arrives row by row and is stored column by column, the layout
            // Compose and ToCameraMatrix expect.
            F[9 + r] = R[3 * r] * d[0] + R[3 * r + 1] * d[1] + R[3 * r + 2] * d[2] + t[r];
        }
        working.push_back(std::move(copy));
    }

    if (mode >= 1) {
        m_Matching.m_bSingleProjections = singleProjections;
        // Must be set before the matching runs, since the masks written into the scan ids below
        // choose the frozen parameters.
        m_Matching.m_bKeepMasks = true;
        std::vector<CObjPtCloud*> clouds;
        std::vector<CQNLObject*> objects;
        for (auto& w : working) {
            clouds.push_back(w.get());
            objects.push_back(w.get());
        }
        int result = 0;
        if (mode == 1 || mode == 2) {
            // Mask 56 = 8 + 16 + 32 freezes the three rotations; the 60 of MatchTranslationalXY
            // adds 4, which freezes z as well.
            for (CObjPtCloud* w : clouds)
                w->m_nScanId = mode == 1 ? 0 : 56;
            float distance = 0.0f;
            int pairs = 0;
            result = m_Matching.UniversalMatching(objects, kRadiusFactor, kToleranceFactor, kSamples, kPreset, kMinPairs,
                                                  false, true, refined.data(), distance, pairs);
        } else {
            result = MatchTranslationalXY(clouds, kRadiusFactor, kToleranceFactor, kSamples, kPreset, kMinPairs, false,
                                          true, refined.data());
        }
        if (result != 0)
            return result;
        // The matching saw points that were already placed, so its transform is applied after the
        // placement: refined o placed. Swapping the arguments would turn and shift the scans in
        // the wrong order.
        for (int i = 0; i < n; ++i)
            Compose(&refined[12 * static_cast<size_t>(i)], &placed[12 * static_cast<size_t>(i)]);
    }
    // The output is written only here, so a failed run leaves the caller's matrices untouched.
    for (int i = 0; i < n; ++i)
        ToCameraMatrix(&placed[12 * static_cast<size_t>(i)], g, matrices + 16 * static_cast<size_t>(i));
    return 0;
}
