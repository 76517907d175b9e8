// Profile analysis: evenly spaced profiles from the ordered raw slices, their turn values, and
// the candidate points where the preparation line may cross a slice. Every candidate rule looks
// for a point whose radius the next few points do not exceed.
#include <cmath>

#include "meshing/tesk/CTesk_SliceData.h"

namespace {

float Distance2D(const CTesk_Point* p, const CTesk_Point* q)
{
    const float dx = p->x - q->x, dy = p->y - q->y;
    return std::sqrt(dx * dx + dy * dy);
}

// Whether one of the points first + 1 .. first + count has a radius above v(first) + allowance.
bool ExceededWithin(const CTesk_PointCloud& profile, int first, int count, float allowance)
{
    // The caller keeps first + count inside the profile; no bound is checked here. A radius above
    // v(first) by exactly the allowance does not count: with v = 5 and allowance 0.2, a later 5.2
    // passes and 5.3 exceeds.
    const float v = profile.GetPoint(first)->y;
    for (int k = first + 1; k <= first + count; ++k)
        if (profile.GetPoint(k)->y - allowance > v)
            return true;
    return false;
}

} // namespace

// Works in two passes because the thinning limit, half the average spacing, depends on all slices
// and must be known before the first profile is built.
void CTesk_SliceData::AnalyseSlices(float a)
{
    float s = 0;
    m_pWork->Clear();
    for (const auto& slice : m_Slices) {
        const CTesk_PointCloud& raw = *slice->m_pRawPoints;
        if (raw.GetNumPoints() <= 1)
            continue;
        float sum = 0;
        int count = 0;
        for (int i = 1; i < raw.GetNumPoints(); ++i) {
            const float d = Distance2D(raw.GetPoint(i - 1), raw.GetPoint(i));
            // Steps of a or more are taken as jumps between separate stretches of the section and
            // would inflate the average.
            if (d < a)
                sum += d, ++count;
        }
        // A slice without any step below a adds nothing (rather than 0 / 0).
        if (count > 0)
            s += sum / static_cast<float>(count);
    }
    if (!m_Slices.empty())
        s /= static_cast<float>(m_Slices.size());
    m_fAvgSpacing = s;
    for (const auto& slice : m_Slices) {
        if (slice->m_pRawPoints->GetNumPoints() <= 1)
            continue;
        MergeClosePoints(*slice->m_pRawPoints, s / 2);
        slice->m_pProfile = std::make_unique<CTesk_PointCloud>(true);
        // The profile gets points of its own, made from the coordinates. The merged points stay
        // with the work cloud, which does not own them, so DeleteAll below must free them before
        // the next slice.
        for (const CTesk_Point* p : m_pWork->GetPoints())
            slice->m_pProfile->AddPoint(p->x, p->y, p->z);
        slice->m_pProfile->UpdateBox();
        m_pWork->DeleteAll();
        // The turn values come from the thinned profile and share its indices, so they must be
        // recomputed whenever the profile changes.
        slice->m_TurnValues = CalcTurnValues(*slice->m_pProfile);
        FindWidestPoints(*slice);
    }
}

void CTesk_SliceData::MergeClosePoints(const CTesk_PointCloud& raw, float limit)
{
    const int n = raw.GetNumPoints();
    if (n == 0)
        return;
    const float w0 = raw.GetPoint(0)->z;
    for (int i = 0; i < n;) {
        const CTesk_Point* r = raw.GetPoint(i);
        float su = r->x, sv = r->y;
        int k = i + 1;
        // Distances are measured from the run's first point, not from the previous one, so a long
        // dense chain cannot collapse into one point. With limit 0.5 and points at v = 0, 0.3 and
        // 0.6, the first two merge to 0.15 and 0.6 opens a new run. A limit of 0 merges nothing.
        for (; k < n && Distance2D(raw.GetPoint(k), r) < limit; ++k)
            su += raw.GetPoint(k)->x, sv += raw.GetPoint(k)->y;
        const float count = static_cast<float>(k - i);
        m_pWork->PushPoint(new CTesk_Point(su / count, sv / count, w0));
        i = k;
    }
}

std::vector<float> CTesk_SliceData::CalcTurnValues(const CTesk_PointCloud& profile) const
{
    const int n = profile.GetNumPoints();
    std::vector<float> turn(static_cast<size_t>(n), -1.0f);
    for (int i = 1; i < n - 1; ++i) {
        const CTesk_Point *p = profile.GetPoint(i), *q = profile.GetPoint(i - 1), *r = profile.GetPoint(i + 1);
        float a[2] = {q->x - p->x, q->y - p->y}, b[2] = {r->x - p->x, r->y - p->y};
        m_TeskMath.Normalize2D(a);
        m_TeskMath.Normalize2D(b);
        const float c = a[0] * b[0] + a[1] * b[1];
        const float x = a[0] * b[1] - a[1] * b[0];
        // A straight run has c = -1 and gives 0, a right angle gives 1 in size, and a spike
        // folding back approaches 2. With the profile running downwards, a turn towards the axis
        // is positive: a = (-1, 0), b = (0, -1) gives x = 1 and the value +1. Reversing the
        // profile flips the sign, so the slices must be oriented first.
        turn[static_cast<size_t>(i)] = x > 0 ? 1 + c : -(1 + c);
    }
    return turn;
}

// Follows the running maximum of the radius and keeps each maximum that at least run later points
// failed to exceed. With run = 3 and radii 5, 4, 4, 4, 6, 5, index 0 is stored when 6 arrives and
// index 4 at the end.
void CTesk_SliceData::FindWidestPoints(OneSlice& slice)
{
    const CTesk_PointCloud& profile = *slice.m_pProfile;
    const int n = profile.GetNumPoints();
    if (n < 2)
        return;
    const int run = CTesk_TrackerSettings::For(1, GetNumSlices()).candidateRun;
    float max = profile.GetPoint(0)->y;
    int index = 0, count = 0;
    for (int j = 1; j < n; ++j) {
        const float v = profile.GetPoint(j)->y;
        if (v > max) {
            if (count >= run)
                slice.m_Primary.push_back(index);
            max = v, index = j, count = 0;
        } else {
            ++count;
        }
    }
    // The last maximum needs just one point after it, since the profile ends before a full run
    // could be counted. A maximum on the very last point is dropped.
    if (count > 0)
        slice.m_Primary.push_back(index);
}

void CTesk_SliceData::FindCornerCandidates(OneSlice& slice)
{
    const CTesk_PointCloud& profile = *slice.m_pProfile;
    const CTesk_TrackerSettings settings = CTesk_TrackerSettings::For(2, GetNumSlices());
    const int n = profile.GetNumPoints();
    // The bound keeps i + 5 inside the profile for ExceededWithin; profiles of 6 points or fewer
    // yield no corner.
    for (int i = 0; i < n - 6;) {
        if (static_cast<double>(slice.m_TurnValues[static_cast<size_t>(i)]) > static_cast<double>(settings.cornerTurn) &&
            !ExceededWithin(profile, i, 5, 0)) {
            slice.m_Primary.push_back(i);
            // Skips the direct neighbour, so one rounded corner does not give two adjacent
            // candidates.
            i += 2;
        } else {
            ++i;
        }
    }
}

// The primary list follows tracker 2's rule and settings unchanged. The steps are searched
// independently, so a point can stand in both lists.
void CTesk_SliceData::FindCornerAndStepCandidates(OneSlice& slice)
{
    FindCornerCandidates(slice);
    const CTesk_PointCloud& profile = *slice.m_pProfile;
    const CTesk_TrackerSettings settings = CTesk_TrackerSettings::For(3, GetNumSlices());
    const int n = profile.GetNumPoints();
    for (int l = 0; l < n - 4;) {
        if (slice.m_TurnValues[static_cast<size_t>(l)] > settings.stepTurn &&
            !ExceededWithin(profile, l, 3, m_fAvgSpacing)) {
            slice.m_Secondary.push_back(l);
            l += 5;
        } else {
            ++l;
        }
    }
}

void CTesk_SliceData::ReplaceCandidates(void (CTesk_SliceData::*find)(OneSlice&))
{
    // Both lists are emptied even for slices without a profile, so no candidate of an earlier
    // tracker survives.
    for (const auto& slice : m_Slices) {
        slice->m_Primary.clear();
        slice->m_Secondary.clear();
        if (slice->m_pRawPoints->GetNumPoints() > 1 && slice->m_pProfile)
            (this->*find)(*slice);
    }
}

void CTesk_SliceData::PrepareCandidates2()
{
    ReplaceCandidates(&CTesk_SliceData::FindCornerCandidates);
}

void CTesk_SliceData::PrepareCandidates3()
{
    ReplaceCandidates(&CTesk_SliceData::FindCornerAndStepCandidates);
}
