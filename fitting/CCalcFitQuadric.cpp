#include "fitting/CCalcFitQuadric.h"

#include "objects/CObjPointCloud.h"
#include "objects/primitives/PrimitiveSupport.h"

CCalcFitQuadric::CCalcFitQuadric(float* centre, float* normal, float* extents, float* coefficients)
    : m_pCentre(centre), m_pNormal(normal), m_pExtents(extents), m_pCoefficients(coefficients)
{
}

float CCalcFitQuadric::EvaluateHeight(float x, float y) const
{
    const float* c = m_pCoefficients;
    return c[0] * x * x + c[1] * x * y + c[2] * y * y + c[3] * x + c[4] * y;
}

void CCalcFitQuadric::MakeDisplayPoints(int nx, int ny, CObjPointCloud* cloud) const
{
    cloud->RemoveAll();
    float u[3], v[3], w[3];
    QnlPrimitive::FrameOfDirection(m_pNormal, u, v);
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
    const float ex = m_pExtents[0], ey = m_pExtents[1];
    auto sample = [](int i, int n, float e) { return n < 2 ? 0.0f : e / (n - 1) * i - e / 2; };
    for (int i = 0; i < nx; ++i) {
        const float x = sample(i, nx, ex);
        for (int j = 0; j < ny; ++j) {
            const float y = sample(j, ny, ey);
            const float h = EvaluateHeight(x, y);
            cloud->AddPoint(m_pCentre[0] + x * u[0] + y * v[0] + h * w[0],
                            m_pCentre[1] + x * u[1] + y * v[1] + h * w[1],
                            m_pCentre[2] + x * u[2] + y * v[2] + h * w[2]);
        }
    }
}
