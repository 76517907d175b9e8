/*
 * Passes evaluation and sampling straight on to the curve that the calculator points to.
 */
#include "fitting/CCalcBSplineCurve.h"

#include "objects/primitives/CObjBSplineCurve.h"

bool CCalcBSplineCurve::Evaluate(double x, double* out) const
{
    return m_pCurve->Evaluate(x, out);
}

void CCalcBSplineCurve::SampleCurve(int count, CObjPtCloud* cloud) const
{
    m_pCurve->SampleCurve(count, cloud);
}
