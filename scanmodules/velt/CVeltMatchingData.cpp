/*
 * Keeps the moving samples of the scans and the point pairs between them, and turns each solved
 * step into new scan transforms. PrepareClouds draws the samples once; after that the scans are
 * only searched through their grids, and ApplySolution moves a sample together with its record's
 * rotation and translation. FindProjections reads both, so each iteration pairs the scans at their
 * latest poses. The pair matrices and the parts refer to scans by their index in m_Records, which
 * is the order of the scan list.
 */
#include "scanmodules/velt/CVeltMatchingData.h"

#include "core/services/CQNLMonitor.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "registration/RegistrationSupport.h"

CVeltMatchingData::OneMatchRecord::OneMatchRecord()
    : rotation(std::make_unique<CMathFloatMatrix>(3, 3)), translation(std::make_unique<CMathFloatVector>(3))
{
    rotation->SetIdentity();
    translation->SetZero();
}

// Defined here because the header only forward-declares CObjPtCloud, and unique_ptr needs the
// complete type to delete the sample.
CVeltMatchingData::OneMatchRecord::~OneMatchRecord() = default;

CVeltMatchingData::~CVeltMatchingData() = default;

void CVeltMatchingData::PrepareClouds(const std::vector<CQNLObject*>& scans, int sampleSize, int overlapMinimum,
                                      bool verbose)
{
    const int timer = m_pMonitor->StartTimer();
    const int n = static_cast<int>(scans.size());
    m_bVerbose = verbose ? 1 : 0;
    m_nMinPairs = overlapMinimum < 3 ? 3 : overlapMinimum;
    m_nPairThreshold = 30 * sampleSize / 100;
    m_Records.clear();
    m_Records.resize(static_cast<size_t>(n));
    m_Parts.clear();
    QnlResetPairMatrices(n, m_Projections, m_SearchRadii, m_OverlapFlags);
    for (float& c : m_Centre)
        c = 0.0f;
    for (CQNLObject* scan : scans) {
        float c[3];
        QnlBoxCentre(scan, c);
        for (int k = 0; k < 3; ++k)
            m_Centre[k] += c[k];
    }
    for (int k = 0; k < 3 && n > 0; ++k)
        m_Centre[k] /= static_cast<float>(n);

    CQNLEditFunc edit;
    for (int i = 0; i < n; ++i) {
        // The record stays in place without cloud or sample, so record i still belongs to
        // scans[i]; its transform remains the identity set by the constructor.
        if (scans[i]->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(scans[i]);
        OneMatchRecord& record = m_Records[i];
        record.avgPointDistance = cloud->GetAvgPointDistance();
        if (m_bVerbose)
            m_pMonitor->LogFormat("\n* Cloud %d, %d points\n- AvgPtDist: %f\n", i + 1, cloud->GetNumPoints(),
                                  record.avgPointDistance);
        record.sample = std::make_unique<CObjPtCloud>();
        edit.RandomSample(cloud, record.sample.get(), sampleSize);
        record.motion.Take(record.sample.get());
        if (m_bVerbose)
            m_pMonitor->LogFormat("- Random sample: %d points\n", record.sample->GetNumPoints());
        record.cloud = cloud;
        cloud->UpdateGrid(10.0f * record.avgPointDistance);
    }
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, "\n*** Preparing clouds");
}

void CVeltMatchingData::SetSearchRadii(float factor)
{
    QnlSetSearchRadii(m_Records, m_SearchRadii, factor);
}

// The sample points are already in the common frame, while the target's points and grid stay in
// the target's own frame. Each point is therefore taken back into that frame for the search, and
// its foot is brought forward again. Pairs found before a false return stay in the lists, so a
// caller must then discard them.
bool CVeltMatchingData::FindCorrespondences(int source, int target, std::vector<float>& samples,
                                            std::vector<float>& feet)
{
    const OneMatchRecord& s = m_Records.at(static_cast<size_t>(source));
    const OneMatchRecord& t = m_Records.at(static_cast<size_t>(target));
    if (!s.sample)
        return false; // a scan that is not a point cloud has nothing to project
    const size_t reserve = 3 * static_cast<size_t>(s.sample->GetNumPoints());
    samples.reserve(samples.size() + reserve);
    feet.reserve(feet.size() + reserve);
    if (!t.cloud || !t.cloud->GetGrid())
        return false;
    const CMathFloatMatrix& R = *t.rotation;
    const CMathFloatVector& T = *t.translation;
    const float radius = m_SearchRadii.At(target, source);
    // Caps how far a foot may lie from the neighbour whose plane produced it. Past the edge of the
    // target the plane runs on without scan points, and such feet would be false pairs. With an
    // average distance of 0.5 a foot more than 1.0 away is dropped.
    const float limit = 2.0f * t.avgPointDistance;
    const CQNLCloudGrid& grid = *t.cloud->GetGrid();
    size_t pairs = 0;
    for (const CQNLPt& p : s.sample->m_Points) {
        // Into the target scan's own frame: R^T (p - t).
        const float d[3] = {p.x - T[0], p.y - T[1], p.z - T[2]};
        float local[3];
        for (int i = 0; i < 3; ++i)
            local[i] = R(0, i) * d[0] + R(1, i) * d[1] + R(2, i) * d[2];
        const CQNLPt* q = grid.FindNearestPoint(local[0], local[1], local[2], radius);
        if (!q)
            continue;
        float foot[3];
        m_pMath->ProjectPointOnPlane(local, &q->x, &q->nx, foot);
        if (m_pMath->SquaredDistance(&q->x, foot) > limit * limit)
            continue;
        for (int i = 0; i < 3; ++i)
            feet.push_back(R(i, 0) * foot[0] + R(i, 1) * foot[1] + R(i, 2) * foot[2] + T[i]);
        // Written only after both rejections, so entry n of samples and entry n of feet always
        // form one pair.
        samples.push_back(p.x);
        samples.push_back(p.y);
        samples.push_back(p.z);
        ++pairs;
    }
    return pairs >= static_cast<size_t>(m_nMinPairs);
}

// Fills the upper triangle of m_Projections anew, so BuildParts has to run after it in the same
// iteration. Fewer than two records give no pairs and the result 0.
int CVeltMatchingData::FindProjections(bool first)
{
    const int n = static_cast<int>(m_Records.size());
    m_Projections.DeleteElements();
    if (first)
        for (int i = 0; i < n * n; ++i)
            m_OverlapFlags.m_pValues[i] = 0;
    int stored = 0, pairSum = 0;
    for (int j = 0; j + 1 < n; ++j)
        for (int k = j + 1; k < n; ++k) {
            if (!first && !m_OverlapFlags.At(j, k))
                continue;
            auto element = std::make_unique<ProjMatrixElement>();
            // A pair below the minimum is freed with its element, and its place in the matrix
            // stays empty.
            if (!FindCorrespondences(k, j, element->samplePoints, element->targetPoints))
                continue;
            const int pairs = static_cast<int>(element->targetPoints.size() / 3);
            ++stored;
            pairSum += pairs;
            // Compares the number of floats, three per pair, with the threshold: a sample size of
            // 300 gives 90, reached by 30 pairs. A weaker pair still counts in this first
            // iteration but is left out of the later ones.
            if (first && 3 * pairs >= m_nPairThreshold)
                m_OverlapFlags.At(j, k) = 1;
            m_Projections.Set(j, k, element.release());
        }
    return stored > 0 ? pairSum / stored : 0;
}

int CVeltMatchingData::BuildParts()
{
    return QnlBuildParts(m_Records, m_Parts, m_Projections, m_Centre);
}

void CVeltMatchingData::LabelPart(int start, int& counter)
{
    QnlLabelPart(m_Records, m_Projections, start, counter);
}

void CVeltMatchingData::CentrePointLists(const std::vector<float>& samples, const std::vector<float>& feet,
                                         CMathFloatVector& sampleVector, CMathFloatVector& footVector) const
{
    QnlCentredMatchVectors(samples, feet, m_Centre, sampleVector, footVector);
}

// The solution has no block for the reference scan, hence the offset i - 1: in a part of three
// scans, the second reads values 0 to 5 and the third 6 to 11. A part with one scan changes
// nothing.
void CVeltMatchingData::ApplySolution(int part, const CMathFloatVector& solution)
{
    const OnePart& p = m_Parts.at(static_cast<size_t>(part));
    for (size_t i = 1; i < p.cloudIndices.size(); ++i) {
        OneMatchRecord& record = m_Records.at(static_cast<size_t>(p.cloudIndices.at(i)));
        const float* s = solution.GetData() + 6 * (i - 1);
        record.motion.Step(s, m_Centre, record.sample.get());
        // Refreshes the float copies that FindCorrespondences and GetTransforms read; without it
        // the next projection would combine moved samples with an old target pose.
        record.motion.CopyTo(*record.rotation, *record.translation);
    }
}

// The caller provides 12 floats per record. Record 1 starts at out[12], so its R(2, 0) lands in
// out[14] and its translation in out[21] to out[23].
void CVeltMatchingData::GetTransforms(float* out) const
{
    for (const OneMatchRecord& record : m_Records) {
        const CMathFloatMatrix& R = *record.rotation;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                *out++ = R(r, c);
        for (int r = 0; r < 3; ++r)
            *out++ = (*record.translation)[r];
    }
}

void CVeltMatchingData::LogProjections()
{
    QnlLogProjections(*m_pMonitor, m_Projections, static_cast<int>(m_Records.size()));
}

void CVeltMatchingData::LogParts()
{
    QnlLogParts(*m_pMonitor, m_Parts);
}
