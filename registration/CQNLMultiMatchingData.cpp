// Preparation, correspondence search and transforms of the multi-cloud matching data; the
// parts are in CQNLMultiMatchingData_Parts.cpp.
#include "registration/CQNLMultiMatchingData.h"

#include <algorithm>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/CQNLCorrespondenceSearch.h"
#include "registration/RegistrationSupport.h"

// Defined here, where CObjPtCloud.h is included, because deleting the record's sample needs the
// complete type.
CQNLMultiMatchingData::OneMatchRecord::~OneMatchRecord() = default;

CQNLMultiMatchingData::~CQNLMultiMatchingData() = default;

// Records follow the list order, so one index names the same cloud in the records, both matrices
// and the transforms buffer. The object pointers are kept and used by later searches, so the
// objects must outlive this data.
void CQNLMultiMatchingData::PrepareClouds(const std::vector<CQNLObject*>& objects, float toleranceFactor,
                                          int sampleSize, int minPairs, bool verbose)
{
    const int timer = m_pMonitor->StartTimer();
    const int n = static_cast<int>(objects.size());
    m_fToleranceFactor = toleranceFactor;
    // Three pairs not on one line are the fewest that fix a rigid motion.
    m_nMinPairs = std::max(minPairs, 3);
    m_bVerbose = verbose;
    m_Records.clear();
    m_Records.resize(static_cast<size_t>(n));
    m_Projections.Resize(n, n);
    m_SearchRadii.Resize(n, n);
    for (int k = 0; k < 3; ++k)
        m_Centre[k] = 0.0f;
    // The centre is the plain mean of the box centres, whatever the point counts: 0, 10 and 50
    // give 20. BuildMatchVectors and ApplySolution both use it, so it must not change between a
    // solve and its application.
    for (CQNLObject* object : objects) {
        float c[3];
        QnlBoxCentre(object, c);
        for (int k = 0; k < 3; ++k)
            m_Centre[k] += c[k];
    }
    for (int k = 0; k < 3 && n > 0; ++k)
        m_Centre[k] /= static_cast<float>(n);

    for (int i = 0; i < n; ++i) {
        CQNLObject* object = objects[i];
        OneMatchRecord& record = m_Records[i];
        record.object = object;
        // The low byte is the parameter mask: scan id 0x134 gives 0x34, bits 2, 4 and 5, which
        // freezes tz, ay and az.
        record.mask = static_cast<uint8_t>(object->m_nScanId & 0xFF);
        record.avgPointDistance = QnlAvgPointDistance(object);
        if (object->GetType() == 1) {
            auto* cloud = static_cast<CObjPtCloud*>(object);
            const int state = toleranceFactor < 0.0f ? CObjPtCloud::kStateNormalDone : CObjPtCloud::kStateNormalPending;
            // This writes into the caller's own cloud, not into the sample.
            for (CQNLPt& p : cloud->m_Points)
                p.state = state;
            if (m_bVerbose)
                m_pMonitor->LogFormat("\n* Cloud %d, %d points\n- AvgPtDist: %f\n", i + 1, cloud->GetNumPoints(),
                                      record.avgPointDistance);
        } else if (object->GetType() == 2 && m_bVerbose) {
            m_pMonitor->LogFormat("\n* Cloud % d, %d points\n- AvgPtDist: %f\n", i + 1,
                                  static_cast<CObjTriMesh*>(object)->GetNumPoints(), record.avgPointDistance);
        }
        record.sample = std::make_unique<CObjPtCloud>();
        QnlRandomSample(object, record.sample.get(), sampleSize);
        // Take comes after the sampling because it is handed the filled sample.
        record.motion.Take(record.sample.get());
        if (m_bVerbose)
            m_pMonitor->LogFormat("- Random sample: %d points\n", record.sample->GetNumPoints());
        QnlUpdateSearchGrid(object, record.avgPointDistance);
    }
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, "\n*** Preparing clouds");
}

// Needs the records and matrix size from PrepareClouds, and must run before the first search,
// which reads the radii.
void CQNLMultiMatchingData::SetSearchRadii(float factor)
{
    QnlSetSearchRadii(m_Records, m_SearchRadii, factor);
    if (!m_bVerbose)
        return;
    const int n = static_cast<int>(m_Records.size());
    m_pMonitor->LogFormat("SearchRadFac: %f\n", factor);
    m_pMonitor->Log("SearchRads:\n");
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            m_pMonitor->LogFormat("%3.4f\t", m_SearchRadii.At(i, j));
        m_pMonitor->Log("\n");
    }
}

// Pairs the sample of cloud a with the whole object b. Solves step the sample but leave the object
// where it is, so the target's motion goes into the search as R and t.
bool CQNLMultiMatchingData::FindCorrespondences(int a, int b, std::vector<float>& samples, std::vector<float>& targets)
{
    const OneMatchRecord& source = m_Records.at(static_cast<size_t>(a));
    const OneMatchRecord& target = m_Records.at(static_cast<size_t>(b));
    // Both limits scale with the target's point spacing. Spacing 2 and factor 3 give a tolerance
    // of 6 and a limit of 4, passed squared as 16. A negative factor also switches the search to
    // normals.
    const float tolerance = target.avgPointDistance * m_fToleranceFactor;
    const float limit = 2.0f * target.avgPointDistance;
    const size_t reserve = 3 * static_cast<size_t>(source.sample->GetNumPoints());
    samples.reserve(reserve);
    targets.reserve(reserve);
    // The target's transform, rotation row by row.
    const CQNLQTrafo& trafo = target.motion.Transform();
    float R[9], t[3] = {static_cast<float>(trafo.tx), static_cast<float>(trafo.ty), static_cast<float>(trafo.tz)};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R[3 * r + c] = static_cast<float>(trafo.R(r, c));
    CQNLCorrespondenceSearch search;
    // The radius is read with the target as row and the sampled cloud as column.
    search.Find(target.object, *source.sample, R, t, m_SearchRadii.At(b, a), tolerance, limit * limit,
                m_fToleranceFactor < 0.0f, samples, targets);
    // The vectors hold three floats per point, so a minimum of 3 pairs means 9 floats.
    return targets.size() >= 3 * static_cast<size_t>(m_nMinPairs);
}

int CQNLMultiMatchingData::FindProjections(bool singleProjections)
{
    const int n = static_cast<int>(m_Records.size());
    // Old pairs must go first: a combination that now fails writes nothing, and its slot would
    // otherwise keep the last round's pairs.
    m_Projections.DeleteElements();
    int found = 0, pairSum = 0;
    auto search = [&](int a, int b, int row, int col) {
        auto element = std::make_unique<ProjMatrixElement>();
        // With too few pairs the element is freed on return and the slot stays empty.
        if (!FindCorrespondences(a, b, element->samplePoints, element->targetPoints))
            return;
        ++found;
        pairSum += static_cast<int>(element->targetPoints.size() / 3);
        // From here the matrix owns the element, until DeleteElements.
        m_Projections.Set(row, col, element.release());
    };
    // Neighbours in list order plus the closing pair: four clouds give (0,1), (1,2), (2,3) and
    // (0,3), four searches instead of six. With two clouds the closing pair would repeat (0,1),
    // hence the test for n > 2.
    if (singleProjections) {
        for (int j = 0; j + 1 < n; ++j)
            search(j + 1, j, j, j + 1);
        if (n > 2)
            search(n - 1, 0, 0, n - 1);
    } else {
        // Only slots with row < column are filled; the higher index supplies the sample, the lower
        // is the target.
        for (int j = 0; j + 1 < n; ++j)
            for (int k = j + 1; k < n; ++k)
                search(k, j, j, k);
    }
    // Rejected combinations do not count and the division truncates: 100 and 151 pairs give 125.
    return found > 0 ? pairSum / found : 0;
}

void CQNLMultiMatchingData::BuildMatchVectors(const std::vector<float>& samples, const std::vector<float>& targets,
                                              CMathFloatVector& sampleVector, CMathFloatVector& targetVector) const
{
    QnlCentredMatchVectors(samples, targets, m_Centre, sampleVector, targetVector);
}

void CQNLMultiMatchingData::ApplySolution(int part, const CMathFloatVector& solution)
{
    const OnePart& p = m_Parts.at(static_cast<size_t>(part));
    // Starts at 1 because the part's first cloud is fixed. Cloud 1 reads floats 0 to 5 and cloud 2
    // floats 6 to 11; cloudIndices turns the position in the part into the record index.
    for (size_t i = 1; i < p.cloudIndices.size(); ++i) {
        OneMatchRecord& record = m_Records.at(static_cast<size_t>(p.cloudIndices[i]));
        const float* s = solution.GetData() + 6 * (i - 1);
        record.motion.Step(s, m_Centre, record.sample.get());
    }
}

void CQNLMultiMatchingData::GetTransforms(float* out) const
{
    for (const OneMatchRecord& record : m_Records) {
        const CQNLQTrafo& t = record.motion.Transform();
        // The matrix is copied in its stored order, column by column as the buffer wants: row 0,
        // column 1 lands in out[3], whereas FindCorrespondences puts it in R[1].
        for (int i = 0; i < 9; ++i)
            out[i] = static_cast<float>(t.m[i]);
        out[9] = static_cast<float>(t.tx);
        out[10] = static_cast<float>(t.ty);
        out[11] = static_cast<float>(t.tz);
        out += 12;
    }
}
