/*
 * Holds the state of a fit of n moving samples to one fixed reference. Each iteration fills row 0
 * of the match matrix with the pairs found per record, and the solved values then move the samples
 * and their accumulated transforms together. The reference's box centre links both halves: pairs
 * are expressed relative to it and the steps rotate about it. The prepare methods size the records
 * and reset the radii, so SetSearchRadii has to follow them.
 */
#include "registration/CRegiMatchingData.h"

#include <algorithm>
#include <stdexcept>

#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLTrackedClosest.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "registration/CQNLCorrespondenceSearch.h"
#include "registration/RegistrationSupport.h"

CRegiMatchingData::OneMatchRecord::~OneMatchRecord() = default;

CRegiMatchingData::~CRegiMatchingData() = default;

// The matrices are created on first use and reused later. The motion stores the sample's present
// positions, so the sample has to be in place before this call.
void CRegiMatchingData::ResetTransform(OneMatchRecord& record)
{
    if (!record.rotation)
        record.rotation = std::make_unique<CMathFloatMatrix>(3, 3);
    record.rotation->SetIdentity();
    if (!record.translation)
        record.translation = std::make_unique<CMathFloatVector>(3);
    record.translation->SetZero();
    record.motion.Take(record.sample.get());
}

void CRegiMatchingData::SizeRecords(int n)
{
    m_Records.clear();
    m_Records.resize(static_cast<size_t>(n));
    // One row and column more than there are records: index 0 is the reference and record j has
    // index j + 1.
    m_MatchMatrix.Resize(n + 1, n + 1);
    m_SearchRadii.assign(static_cast<size_t>(n), 0.0f);
}

// Overwrites the state of every point of a reference cloud, so that normals are computed on
// demand. An average distance of 0.2 gives a normal radius of 0.7 and a distance limit of 0.4; for
// other types both fields are left as they are.
void CRegiMatchingData::PrepareReference(CQNLObject* reference)
{
    m_pReference = reference;
    QnlBoxCentre(reference, m_Centre);
    const float avg = QnlAvgPointDistance(reference);
    if (reference->GetType() == 1) {
        auto* cloud = static_cast<CObjPtCloud*>(reference);
        for (CQNLPt& p : cloud->m_Points)
            p.state = CObjPtCloud::kStateNormalPending;
        m_fNormalRadius = 3.5f * avg;
        m_fDistanceLimit = 2.0f * avg;
    }
    QnlUpdateSearchGrid(reference, avg);
}

void CRegiMatchingData::PrepareClouds(CQNLObject* reference, const std::vector<CQNLObject*>& moving,
                                      int sampleSize, int minPairs, bool verbose)
{
    const int timer = m_pMonitor->StartTimer();
    const int n = static_cast<int>(moving.size());
    m_nMinPairs = std::max(minPairs, 3);
    m_bVerbose = verbose;
    SizeRecords(n);
    for (int i = 0; i < n; ++i) {
        CQNLObject* object = moving[i];
        OneMatchRecord& record = m_Records[i];
        record.avgPointDistance = QnlAvgPointDistance(object);
        // Used only for the log text; the sample is drawn from the object itself.
        const int count = object->GetType() == 2 ? static_cast<CObjTriMesh*>(object)->GetNumPoints()
                                                  : (object->GetType() == 1 ? static_cast<CObjPtCloud*>(object)->GetNumPoints() : 0);
        if (m_bVerbose)
            m_pMonitor->LogFormat("\n* Cloud %d, %d points\n- AvgPtDist: %f\n", i + 1, count, record.avgPointDistance);
        record.sample = std::make_unique<CObjPtCloud>();
        QnlRandomSample(object, record.sample.get(), sampleSize);
        if (m_bVerbose)
            m_pMonitor->LogFormat("- Random sample: %d points\n", record.sample->GetNumPoints());
        ResetTransform(record);
    }
    PrepareReference(reference);
    if (m_bVerbose)
        m_pMonitor->LogElapsed(timer, "\n*** Preparing clouds");
}

// Creates a single record without a sample; SetSample has to supply one before FindProjections is
// called.
void CRegiMatchingData::PrepareTarget(CQNLObject* reference, float avgPointDistance, int minPairs, bool verbose)
{
    const int timer = m_pMonitor->StartTimer();
    m_nMinPairs = std::max(minPairs, 3);
    m_bVerbose = verbose;
    SizeRecords(1);
    m_Records[0].avgPointDistance = avgPointDistance;
    ResetTransform(m_Records[0]);
    PrepareReference(reference);
    m_pMonitor->LogElapsed(timer, "\n*** Preparing clouds");
}

void CRegiMatchingData::SetSample(const CObjPtCloud& cloud)
{
    OneMatchRecord& record = m_Records.at(0);
    record.sample = std::make_unique<CObjPtCloud>(cloud);
    // The tracker exists only after a first search. What it kept belongs to the former sample and
    // must not steer the search for the new one.
    if (record.tracked)
        record.tracked->Forget();
    ResetTransform(record);
}

void CRegiMatchingData::SetSearchRadii(float factor)
{
    for (size_t i = 0; i < m_Records.size(); ++i)
        m_SearchRadii[i] = m_Records[i].avgPointDistance * factor;
    if (!m_bVerbose)
        return;
    m_pMonitor->LogFormat("SearchRadFac: %f\n", factor);
    m_pMonitor->Log("SearchRads:\n");
    for (float r : m_SearchRadii)
        m_pMonitor->LogFormat("%3.4f\t", r);
    m_pMonitor->Log("\n");
}

// A false result can still leave pairs in the two vectors, so the caller has to clear them before
// the next record. The distance limit is passed squared.
bool CRegiMatchingData::FindCorrespondences(int record, std::vector<float>& samples, std::vector<float>& targets)
{
    OneMatchRecord& r = m_Records.at(static_cast<size_t>(record));
    if (!r.tracked)
        r.tracked = std::make_unique<CQNLTrackedClosest>();
    CQNLCorrespondenceSearch search;
    const int pairs = search.Find(m_pReference, *r.sample, nullptr, nullptr, m_SearchRadii[record], m_fNormalRadius,
                                  m_fDistanceLimit * m_fDistanceLimit, false, samples, targets, r.tracked.get());
    return pairs >= m_nMinPairs;
}

int CRegiMatchingData::FindProjections()
{
    // Three floats per possible pair, sized by record 0, which must therefore exist and have a
    // sample; larger samples just make the vectors grow.
    const size_t reserve = 3 * static_cast<size_t>(m_Records.at(0).sample->GetNumPoints());
    std::vector<float> samples, targets;
    samples.reserve(reserve);
    targets.reserve(reserve);
    // The elements of the previous iteration describe old sample positions; without this a record
    // that now finds too few pairs would keep its outdated match.
    m_MatchMatrix.DeleteElements();
    int sum = 0;
    for (int j = 0; j < static_cast<int>(m_Records.size()); ++j) {
        samples.clear();
        targets.clear();
        // A record below the minimum leaves its matrix position empty and adds nothing to the sum.
        if (!m_Records[j].sample || !FindCorrespondences(j, samples, targets))
            continue;
        auto* sampleVector = new CMathFloatVector(static_cast<int>(samples.size()));
        auto* targetVector = new CMathFloatVector(static_cast<int>(targets.size()));
        BuildMatchVectors(samples, targets, *sampleVector, *targetVector);
        m_MatchMatrix.Set(0, j + 1, new CQNLMatchMatrixElement(targetVector, sampleVector));
        sum += static_cast<int>(samples.size() / 3);
    }
    // Two records with 1200 and 800 pairs give 2000; -1 tells the caller that no record overlaps
    // the reference.
    return sum > 0 ? sum : -1;
}

void CRegiMatchingData::BuildMatchVectors(const std::vector<float>& samples, const std::vector<float>& targets,
                                          CMathFloatVector& sampleVector, CMathFloatVector& targetVector) const
{
    QnlCentredMatchVectors(samples, targets, m_Centre, sampleVector, targetVector);
}

void CRegiMatchingData::ApplySolution(const CMathFloatVector& solution)
{
    for (size_t k = 0; k < m_Records.size(); ++k) {
        OneMatchRecord& record = m_Records[k];
        // Record k reads values 6k to 6k + 5, so record 1 starts at value 6. The vector needs six
        // values per record, none for the reference.
        record.motion.Step(solution.GetData() + 6 * k, m_Centre, record.sample.get());
        record.motion.CopyTo(*record.rotation, *record.translation);
    }
}

// The buffer needs 12 floats per record, in record order: record 1 starts at float 12 with its
// rotation and has its translation at 21 to 23.
void CRegiMatchingData::GetTransforms(float* out) const
{
    for (const OneMatchRecord& record : m_Records) {
        const float* r = record.rotation->GetData();
        std::copy(r, r + 9, out);
        for (int i = 0; i < 3; ++i)
            out[9 + i] = (*record.translation)[i];
        out += 12;
    }
}
