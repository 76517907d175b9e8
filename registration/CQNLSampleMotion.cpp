/*
 * Take stores the start positions and clears the motion; each Step then extends the motion and
 * recomputes the points from those stored positions, so Take has to come first and again whenever
 * the sample is replaced.
 */
#include "registration/CQNLSampleMotion.h"

#include <algorithm>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/QnlThreads.h"
#include "objects/CObjPtCloud.h"

void CQNLSampleMotion::Take(const CObjPtCloud* sample)
{
    if (sample)
        Take(sample->m_Points.data(), sample->m_Points.size());
    else
        Take(nullptr, 0);
}

void CQNLSampleMotion::Take(const CQNLPt* points, size_t count)
{
    m_Motion = CQNLQTrafo();
    m_Origin.clear();
    m_Origin.reserve(3 * count);
    for (size_t i = 0; i < count; ++i)
        m_Origin.insert(m_Origin.end(), {points[i].x, points[i].y, points[i].z});
}

void CQNLSampleMotion::Step(const float* s, const float centre[3], CObjPtCloud* sample)
{
    if (sample)
        Step(s, centre, sample->m_Points.data(), sample->m_Points.size());
    else
        Step(s, centre, nullptr, 0);
}

void CQNLSampleMotion::Step(const float* s, const float centre[3], CQNLPt* points, size_t count)
{
    const double c[3] = {centre[0], centre[1], centre[2]};
    CQNLQTrafo step;
    step.MakeTrafoFromAngles(s[5], s[4], s[3], 0.0, 0.0, 0.0);
    // Turning about the centre c means p' = R (p - c) + c + t, so the translation part is t + c -
    // R c. With c = (10, 0, 0), a quarter turn about z and t = 0 it is (10, -10, 0), which maps c
    // onto itself.
    step.tx = s[0] + c[0] - (step.R(0, 0) * c[0] + step.R(0, 1) * c[1] + step.R(0, 2) * c[2]);
    step.ty = s[1] + c[1] - (step.R(1, 0) * c[0] + step.R(1, 1) * c[1] + step.R(1, 2) * c[2]);
    step.tz = s[2] + c[2] - (step.R(2, 0) * c[0] + step.R(2, 1) * c[1] + step.R(2, 2) * c[2]);
    // The new step stands on the left, so it acts after the motion gathered so far.
    m_Motion = step.Multiply(m_Motion);
    const float* origin = m_Origin.data();
    const CQNLQTrafo& motion = m_Motion;
    // Bounds the loop by the stored positions; points beyond them stay where they are.
    const int n = static_cast<int>(std::min(count, m_Origin.size() / 3));
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n)))
    // Each pass writes only its own point and reads shared data that stays constant, so the
    // threads need no locking.
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = points[i];
        p.x = origin[3 * i];
        p.y = origin[3 * i + 1];
        p.z = origin[3 * i + 2];
        motion.TransformPoint(p.x, p.y, p.z);
    }
}

void CQNLSampleMotion::CopyTo(CMathFloatMatrix& rotation, CMathFloatVector& translation) const
{
    float* r = rotation.GetData();
    for (int i = 0; i < 9; ++i)
        r[i] = static_cast<float>(m_Motion.m[i]);
    translation[0] = static_cast<float>(m_Motion.tx);
    translation[1] = static_cast<float>(m_Motion.ty);
    translation[2] = static_cast<float>(m_Motion.tz);
}
