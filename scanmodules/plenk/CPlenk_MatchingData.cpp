/*
 * Holds the state of one simultaneous matching: a record with a transform for each scan, one
 * shared cloud of random samples, and the point pairs found between scans. PrepareClouds has to
 * come first, as it sizes the records and matrices and builds the grids. FindProjections then
 * pairs samples with the surfaces of other scans, BuildParts groups the scans by these pairs, and
 * ApplySolution steps the transforms and samples of one part. GetTransforms hands out the
 * accumulated motion.
 */
#include "scanmodules/plenk/CPlenk_MatchingData.h"

#include <memory>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "registration/RegistrationSupport.h"

void CPlenk_MatchingData::PrepareClouds(const std::vector<CQNLObject*>& objects, int samples, int minPairs,
                                        bool verbose)
{
    const int timer = m_pMonitor->StartTimer();
    // Fewer than 3 pairs are never enough: 2 becomes 3, while 5 stays 5. The active threshold
    // counts floats, three per pair, so 5 pairs give 15.
    m_nMinPairs = minPairs < 4 ? 3 : minPairs;
    m_bVerbose = verbose;
    m_nActiveThreshold = 3 * m_nMinPairs;
    const int n = static_cast<int>(objects.size());
    // Cleared first because resize alone would keep the records of an earlier run.
    m_Records.clear();
    m_Records.resize(static_cast<size_t>(n));
    m_Parts.clear();
    QnlResetPairMatrices(n, m_Projections, m_SearchRadii, m_ActivePairs);
    for (float& c : m_Centre)
        c = 0.0f;
    for (CQNLObject* object : objects) {
        float c[3];
        QnlBoxCentre(object, c);
        for (int k = 0; k < 3; ++k)
            m_Centre[k] += c[k] / static_cast<float>(n);
    }
    m_SampleCloud.Clear();
    m_SampleCloud.m_Points.reserve(static_cast<size_t>(samples) * static_cast<size_t>(n));
    CQNLEditFunc edit;
    for (int i = 0; i < n; ++i) {
        // A skipped object keeps its place, so record i still belongs to object i and to its
        // transform. Its cloud pointer is not set here, and the methods below test for null.
        if (objects[i]->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(objects[i]);
        OneMatchRecord& record = m_Records[static_cast<size_t>(i)];
        record.avgPointDistance = cloud->GetAvgPointDistance();
        if (m_bVerbose)
            m_pMonitor->LogFormat("\n* Cloud %d, %d points\n- AvgPtDist: %f\n", i + 1, cloud->GetNumPoints(),
                                  record.avgPointDistance);
        record.sampleStart = m_SampleCloud.GetNumPoints();
        edit.RandomSample(cloud, &m_SampleCloud, samples);
        record.sampleCount = m_SampleCloud.GetNumPoints() - record.sampleStart;
        record.motion.Take(m_SampleCloud.m_Points.data() + record.sampleStart, static_cast<size_t>(record.sampleCount));
        if (m_bVerbose)
            m_pMonitor->LogFormat("- Random sample: %d points\n", record.sampleCount);
        record.cloud = cloud;
        // FindCorrespondences searches this grid and finds nothing for a target without one.
        cloud->UpdateGrid(10.0f * record.avgPointDistance);
    }
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, "\n*** Preparing clouds");
}

void CPlenk_MatchingData::SetSearchRadii(float factor)
{
    QnlSetSearchRadii(m_Records, m_SearchRadii, factor);
}

bool CPlenk_MatchingData::FindCorrespondences(int source, int target, std::vector<float>& samples,
                                              std::vector<float>& targets)
{
    const OneMatchRecord& s = m_Records[static_cast<size_t>(source)];
    const OneMatchRecord& t = m_Records[static_cast<size_t>(target)];
    if (t.cloud == nullptr || t.cloud->GetGrid() == nullptr)
        return false;
    const float r = m_SearchRadii.At(target, source);
    const float tolerance = 2.0f * t.avgPointDistance;
    const CQNLQTrafo& T = t.motion.Transform();
    for (int i = 0; i < s.sampleCount; ++i) {
        // The samples stand in the common frame, while the target's points and grid stay in their
        // own. So the sample is taken back by the inverse motion, which for a rotation is the
        // transpose.
        const CQNLPt& p = m_SampleCloud.m_Points[static_cast<size_t>(s.sampleStart + i)];
        // Into the target's own frame: q = R^T (x - t), n' = R^T n.
        const double d[3] = {p.x - T.tx, p.y - T.ty, p.z - T.tz};
        float q[3], n[3];
        for (int k = 0; k < 3; ++k) {
            q[k] = static_cast<float>(T.R(0, k) * d[0] + T.R(1, k) * d[1] + T.R(2, k) * d[2]);
            n[k] = static_cast<float>(T.R(0, k) * p.nx + T.R(1, k) * p.ny + T.R(2, k) * p.nz);
        }
        const CQNLPt* H = t.cloud->GetGrid()->FindNearestPointWithNormal(q[0], q[1], q[2], n[0], n[1], n[2], r, 0.5f);
        if (!H)
            continue;
        const float h[3] = {H->x, H->y, H->z}, hn[3] = {H->nx, H->ny, H->nz};
        float f[3];
        // The partner is the foot of the sample on the tangent plane at H, not H itself, so it can
        // lie between the target's points. With an average distance of 0.1 a foot more than 0.2
        // from H is dropped, as the plane stands for the surface only near H.
        m_pMath->ProjectPointOnPlane(q, h, hn, f);
        if (m_pMath->SquaredDistance(f, h) > tolerance * tolerance)
            continue;
        float x = f[0], y = f[1], z = f[2];
        T.TransformPoint(x, y, z);
        targets.insert(targets.end(), {x, y, z});
        samples.insert(samples.end(), {p.x, p.y, p.z});
    }
    // The lists are appended to, so they must come in empty for this count to hold.
    return static_cast<int>(targets.size()) >= 3 * m_nMinPairs;
}

int CPlenk_MatchingData::FindProjections(bool keepActive)
{
    const int n = static_cast<int>(m_Records.size());
    m_Projections.DeleteElements();
    if (!keepActive)
        for (int i = 0; i < n * n; ++i)
            m_ActivePairs.m_pValues[i] = 0;
    int stored = 0, pairSum = 0;
    for (int j = 0; j + 1 < n; ++j)
        for (int k = j + 1; k < n; ++k) {
            // A pass with keepActive leaves the flags alone: a pair that lost its overlap is still
            // tried, and a new overlap is found only by the next full search.
            if (keepActive && !m_ActivePairs.At(j, k))
                continue;
            auto element = std::make_unique<ProjMatrixElement>();
            // One direction only: the samples of the later scan k search the surface of the
            // earlier scan j.
            if (!FindCorrespondences(k, j, element->samplePoints, element->targetPoints))
                continue;
            ++stored;
            pairSum += static_cast<int>(element->targetPoints.size() / 3);
            if (!keepActive && static_cast<int>(element->targetPoints.size()) >= m_nActiveThreshold)
                m_ActivePairs.At(j, k) = 1;
            m_Projections.Set(j, k, element.release());
        }
    // Mean number of pairs per stored element, cut to an integer: 40 and 25 give 32. 0 means that
    // no two scans overlap.
    return stored > 0 ? pairSum / stored : 0;
}

void CPlenk_MatchingData::LogProjections()
{
    QnlLogProjections(*m_pMonitor, m_Projections, static_cast<int>(m_Records.size()));
}

void CPlenk_MatchingData::LabelPart(int start, int& counter)
{
    QnlLabelPart(m_Records, m_Projections, start, counter);
}

int CPlenk_MatchingData::BuildParts()
{
    return QnlBuildParts(m_Records, m_Parts, m_Projections, m_Centre);
}

void CPlenk_MatchingData::LogParts()
{
    QnlLogParts(*m_pMonitor, m_Parts);
}

int CPlenk_MatchingData::UnmatchedClouds() const
{
    int count = 0;
    for (const OneMatchRecord& record : m_Records)
        if (record.cloud && record.partIndex < 0)
            ++count;
    return count;
}

void CPlenk_MatchingData::ApplySolution(int part, const CMathFloatVector& solution)
{
    const OnePart& p = m_Parts.at(static_cast<size_t>(part));
    // The first cloud of a part gets no step and holds the part in place. The solution therefore
    // has six values for each other cloud; the one at i = 3 reads values 12 to 17.
    for (size_t i = 1; i < p.cloudIndices.size(); ++i) {
        OneMatchRecord& record = m_Records.at(static_cast<size_t>(p.cloudIndices[i]));
        record.motion.Step(solution.GetData() + 6 * (i - 1), m_Centre,
                           m_SampleCloud.m_Points.data() + record.sampleStart, static_cast<size_t>(record.sampleCount));
    }
}

void CPlenk_MatchingData::GetTransforms(float* out) const
{
    // Every record writes its 12 floats, also one without a cloud, so out needs room for 12 times
    // the number of objects.
    for (size_t i = 0; i < m_Records.size(); ++i) {
        const CQNLQTrafo& T = m_Records[i].motion.Transform();
        float* o = out + 12 * i;
        for (int k = 0; k < 9; ++k)
            o[k] = static_cast<float>(T.m[k]);
        o[9] = static_cast<float>(T.tx);
        o[10] = static_cast<float>(T.ty);
        o[11] = static_cast<float>(T.tz);
    }
}
