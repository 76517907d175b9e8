/*
 * Places one jaw scan on another by trying every pair of their segmented parts. FindBestPartPair
 * fills both part lists through SegmentScan, aligns each pair, refits that start on the full
 * vertex sets, scores it with CalcRmsDistance and gives the winner a final fit. The object owns
 * the parts, and they outlive a successful search because the stored best indices and relevant
 * pairs refer to them. CalcDistances works on its own and measures vertex distances to reference
 * meshes along a given direction.
 */
#include "registration/jawalign/CQNLJawAlignFunc.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/jawalign/CQNLJawAlignTools.h"

namespace {
// A part pair whose full-scan check matches fewer vertices than this is discarded, however small
// its distance.
constexpr int kEnoughPoints = 50;
// 120 degrees in radians.
constexpr float kTwoThirdsPi = 2.0943952f;
} // namespace

CQNLJawAlignFunc::~CQNLJawAlignFunc()
{
    DeleteParts();
}

// Runs at the start of a search, after a failed segmentation and in the destructor. The lists are
// cleared after the deletes so that a later call does not free the same parts again.
void CQNLJawAlignFunc::DeleteParts()
{
    for (CObjPtCloud* p : m_AdditionalParts)
        delete p;
    for (CObjPtCloud* p : m_BuccalParts)
        delete p;
    m_AdditionalParts.clear();
    m_BuccalParts.clear();
}

// Appends to parts, and the caller takes ownership of what is added. Without feature points
// nothing is added, which FindBestPartPair recognises by the empty list.
void CQNLJawAlignFunc::SegmentScan(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& parts)
{
    CQNLJawAlignTools tools;
    CObjPtCloud features;
    tools.CalcFeaturePoints(mesh, 4, kTwoThirdsPi, &features);
    if (features.GetNumPoints() == 0)
        return;
    std::vector<CObjPtCloud*> cut;
    tools.SegmentBuccalView(mesh, &features, 10, 6, cut);
    for (CObjPtCloud* part : cut) {
        // Every cut part ends in one of two ways: a small one is freed here, any other is handed
        // to the caller.
        if (CQNLJawAlignTools::IsSmallPart(part, 500, 20))
            delete part;
        else
            parts.push_back(part);
    }
}

// Moves a copy of the moving cloud by the placement's rotation and translation and pairs each
// point with its nearest reference point within radius. The moving cloud stays unchanged, but the
// reference gets a new bounding box and a grid whose cell size is the radius.
void CQNLJawAlignFunc::CalcRmsDistance(CQNLObject* placement, CObjPtCloud* moving, CObjPtCloud* reference, float radius,
                                       float& distance, int& count)
{
    float R[9], t[3];
    placement->GetRotation(R);
    placement->GetTranslation(t);
    CObjPtCloud moved;
    CQNLPtCloudFunc().TransformCloud(moving, &moved, R, t);
    reference->CalcBoundingBox();
    reference->UpdateGrid(radius);
    const CQNLCloudGrid* grid = reference->GetGrid();
    double sum = 0.0;
    count = 0;
    for (const CQNLPt& p : moved.m_Points) {
        const CQNLPt* q = grid->FindNearestPoint(p.x, p.y, p.z, radius);
        if (!q)
            continue;
        const double dx = p.x - q->x, dy = p.y - q->y, dz = p.z - q->z;
        sum += std::max(0.0, dx * dx + dy * dy + dz * dz);
        ++count;
    }
    // Points without a neighbour in range are left out of the mean, so the distance must be read
    // together with count: 0 with count 0 means no pairs, not a perfect fit. Pair distances of 3
    // and 4 give sqrt(25 / 2), about 3.54.
    distance = count > 0 ? static_cast<float>(std::sqrt(std::fabs(sum / count))) : 0.0f;
}

// Returns 0 with the additional mesh's placement and the best-pair members set, or -1 with that
// placement untouched.
int CQNLJawAlignFunc::FindBestPartPair(CObjTriMesh* additional, CObjTriMesh* buccal, int mode)
{
    const int timer = m_pMonitor->StartTimer();
    // The stored pairs hold indices into the part lists, so they are dropped together with the old
    // parts.
    m_RelevantPairs.clear();
    DeleteParts();
    SegmentScan(additional, m_AdditionalParts);
    if (m_AdditionalParts.empty())
        return -1;
    SegmentScan(buccal, m_BuccalParts);
    if (m_BuccalParts.empty()) {
        DeleteParts();
        return -1;
    }
    double spacing = 0.0;
    for (CObjPtCloud* part : m_BuccalParts)
        spacing += part->GetAvgPointDistance();
    // Five times the mean spacing of the buccal parts: spacings of 0.1 and 0.3 give a radius of
    // 1.0. The list is not empty here, so the divisor is at least 1.
    const float radius = static_cast<float>(5.0 * spacing / static_cast<double>(m_BuccalParts.size()));

    CQNLEditFunc edit;
    CObjPtCloud scan, target;
    edit.CopyMeshVerticesToPtCloud(additional, &scan);
    edit.CopyMeshVerticesToPtCloud(buccal, &target);
    // The best fits onto the buccal mesh mark its vertices; their states hold its pixel
    // indices, which the scan keeps.
    std::vector<int> states(buccal->m_Points.size());
    for (size_t i = 0; i < states.size(); ++i)
        states[i] = buccal->m_Points[i].state;
    // Must follow each BestFitRegistration onto the buccal mesh, and relies on its vertices
    // keeping their number and order.
    auto restoreStates = [&] {
        for (size_t i = 0; i < states.size(); ++i)
            buccal->m_Points[i].state = states[i];
    };

    CQNLJawAlignTools tools;
    const int na = static_cast<int>(m_AdditionalParts.size()), nb = static_cast<int>(m_BuccalParts.size());
    // Scales the progress to reach 1000 at the last pair: with 2 x 3 parts the last index is 5 and
    // 5 * 1000 / 5 = 1000. The lower limit of 1 prevents a division by zero when there is a single
    // pair.
    const int lastPair = std::max(na * nb - 1, 1);
    int bestCount = 0, bestA = -1, bestB = -1;
    float bestDistance = -1.0f, bestR[9], bestT[3];
    for (int i = 0; i < na; ++i)
        for (int k = 0; k < nb; ++k) {
            m_pMonitor->LogFormat("*** Additional part %d, buccal part %d:\n", i, k);
            QnlProgress().SetProgress((i * nb + k) * 1000 / lastPair);
            CObjPtCloud placed;
            if (tools.AlignPartPair(m_AdditionalParts[static_cast<size_t>(i)], 1.0f,
                                    m_BuccalParts[static_cast<size_t>(k)], &placed) != 0) {
                m_pMonitor->LogFormat("*** Not enough correnspondings part\n");
                continue;
            }
            float R[9], t[3];
            placed.GetRotation(R);
            placed.GetTranslation(t);
            // R and t go in as the start found from the two parts and come out refined on all
            // vertices. The result is put back into placed, from which CalcRmsDistance reads it.
            tools.BestFitRegistration(&scan, buccal, 20, 10.0f, R, t);
            restoreStates();
            placed.SetRotation(R);
            placed.SetTranslation(t);
            float distance = 0.0f;
            int count = 0;
            CalcRmsDistance(&placed, &scan, &target, radius, distance, count);
            if (count < kEnoughPoints) {
                m_pMonitor->LogFormat("*** Not enough correnspondings full\n");
                continue;
            }
            // bestDistance starts at -1 and a measured distance is a root, hence not negative, so
            // its sign tells whether a best pair exists yet.
            if (CQNLJawAlignTools::ReplacesBest(bestDistance >= 0.0f, bestCount, bestDistance, count, distance)) {
                std::copy_n(R, 9, bestR);
                std::copy_n(t, 3, bestT);
                bestA = i, bestB = k, bestCount = count, bestDistance = distance;
            }
            m_pMonitor->LogFormat("*** Result additional part %d, buccal part %d, cor pts = %d, avgDist = %f\n", i, k,
                                  count, distance);
            // Mode 2 records each pair that got past both checks above, not just those that
            // improved the best; skipped pairs have no entry.
            if (mode == 2)
                m_RelevantPairs.push_back({i, k, distance, count});
        }
    // No pair to trust: the scan's placement stays as it was and the search fails.
    if (bestA < 0) {
        m_pMonitor->LogFormat("*** Not enough correnspondings overall\n");
        m_pMonitor->LogElapsed(timer, "Aligning");
        return -1;
    }
    m_pMonitor->LogFormat("****** Best result: additional part %d, buccal part %d, cor pts = %d, avgDist = %f\n",
                          bestA, bestB, bestCount, bestDistance);
    // The final fit starts from the winning transform. The distance and count stored below are the
    // scores measured before this fit.
    tools.BestFitRegistration(&scan, buccal, 200, 10.0f, bestR, bestT);
    restoreStates();
    additional->SetRotation(bestR);
    additional->SetTranslation(bestT);
    m_nBestAdditional = bestA;
    m_nBestBuccal = bestB;
    m_fBestDistance = bestDistance;
    m_nBestCount = bestCount;
    m_pMonitor->LogElapsed(timer, "Aligning");
    return 0;
}

// values gets one entry per vertex, mesh after mesh in the order of measured. An entry stays 0
// where the ray hits nothing, and all stay 0 without references.
int CQNLJawAlignFunc::CalcDistances(const std::vector<CObjTriMesh*>& measured,
                                    const std::vector<CObjTriMesh*>& references, float offset, const float* direction,
                                    std::vector<float>& values)
{
    size_t total = 0;
    for (const CObjTriMesh* mesh : measured)
        total += mesh->m_Points.size();
    values.assign(total, 0.0f);
    m_pMonitor->LogFormat("Direction: %f / %f / %f\n", direction[0], direction[1], direction[2]);
    if (references.empty())
        return 0;
    CObjTriMesh merged;
    // A single reference is used directly, so its own bounding box and grid are updated; several
    // are merged into a local mesh first.
    CObjTriMesh* reference = references.front();
    if (references.size() > 1) {
        CQNLMeshFunc().MergeMeshes(references, &merged);
        reference = &merged;
    }
    reference->CalcBoundingBox();
    reference->UpdateMeshGrid(0.7f * reference->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = reference->GetMeshGrid();
    const float back[3] = {-direction[0], -direction[1], -direction[2]};
    size_t n = 0;
    for (const CObjTriMesh* mesh : measured)
        for (const CQNLPt& p : mesh->m_Points) {
            QnlProgress().SetProgress(static_cast<int>(1000.0 * static_cast<double>(n) / static_cast<double>(total)));
            // Starting offset ahead of the vertex and casting back also finds surfaces in front of
            // it. With offset 5 and a unit direction, a surface 2 ahead is hit at 3 and gives -2,
            // while one 1 behind is hit at 6 and gives 1.
            const float start[3] = {p.x + offset * direction[0], p.y + offset * direction[1],
                                    p.z + offset * direction[2]};
            int triangle = -1;
            float hit[3];
            const float distance = grid->FirstHitOnRay(start, back, triangle, hit);
            if (triangle >= 0)
                values[n] = distance - offset;
            // Advances on a miss too, so that the values stay lined up with the vertices.
            ++n;
        }
    QnlProgress().SetProgress(0);
    return 0;
}
