/*
 * Turns two index-matched point lists into coordinates relative to their common mean, and turns
 * parameters solved about that mean back into a world transform. Prepare has to run first, because
 * GetTransform reads the m_Centre it stores.
 */
#include "registration/CFixPtMatchingData.h"

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "objects/CObjPtCloud.h"

namespace {
CMathFloatVector* Centred(const CObjPtCloud& cloud, const float* centre)
{
    auto* v = new CMathFloatVector(3 * cloud.GetNumPoints());
    for (int i = 0; i < cloud.GetNumPoints(); ++i) {
        const CQNLPt& p = cloud.m_Points[i];
        (*v)[3 * i] = p.x - centre[0];
        (*v)[3 * i + 1] = p.y - centre[1];
        (*v)[3 * i + 2] = p.z - centre[2];
    }
    return v;
}
} // namespace

int CFixPtMatchingData::Prepare(const CObjPtCloud& moving, const CObjPtCloud& fixed, bool verbose)
{
    m_bVerbose = verbose;
    m_MatchMatrix.Resize(2, 2);
    if (moving.GetNumPoints() != fixed.GetNumPoints())
        return -1;
    const int count = moving.GetNumPoints() + fixed.GetNumPoints();
    double sum[3] = {0, 0, 0};
    for (const CObjPtCloud* cloud : {&moving, &fixed})
        for (const CQNLPt& p : cloud->m_Points) {
            sum[0] += p.x;
            sum[1] += p.y;
            sum[2] += p.z;
        }
    for (int k = 0; k < 3; ++k)
        m_Centre[k] = count > 0 ? static_cast<float>(sum[k] / count) : 0.0f;
    // Two empty lists pass the length test and still set an element, with vectors of length 0 and
    // a zero centre.
    m_MatchMatrix.Set(0, 1, new CQNLMatchMatrixElement(Centred(fixed, m_Centre), Centred(moving, m_Centre)));
    return 0;
}

void CFixPtMatchingData::GetTransform(const float* parameters, float* result) const
{
    CMathFloatMatrix R(3, 3);
    R.SetRotation(parameters[3], parameters[4], parameters[5]);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result[3 * c + r] = R(r, c);
    // Parameters act on centred points, so x maps to R (x - c) + c + t. With c = (10, 0, 0), t = 0
    // and a half turn about z, R c = (-10, 0, 0) and the x translation is 20.
    for (int i = 0; i < 3; ++i)
        result[9 + i] = parameters[i] + m_Centre[i] -
                        (R(i, 0) * m_Centre[0] + R(i, 1) * m_Centre[1] + R(i, 2) * m_Centre[2]);
}
