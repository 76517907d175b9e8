// The bounding boxes of the cone and the quadric: the boxes of the display points their fits
// generate, so a box always holds what is drawn.

#include "fitting/CCalcFitCone.h"
#include "fitting/CCalcFitQuadric.h"
#include "objects/primitives/CObjCone.h"
#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjQuadric.h"
#include "objects/primitives/PrimitiveSupport.h"

void CObjCone::CalcBoundingBox()
{
    CObjPointCloud points(-1, true);
    CCalcFitCone fit;
    fit.MakeDisplayPoints(100, m_Base, m_Top, m_fBaseRadius, m_fTopRadius, &points);
    points.CalcBoundingBox();
    QnlPrimitive::CopyBox(points, *this);
}

void CObjQuadric::CalcBoundingBox()
{
    CObjPointCloud points(0, true);
    const CCalcFitQuadric calc(m_Centre, m_Normal, m_Extents, m_Coefficients);
    calc.MakeDisplayPoints(30, 30, &points);
    points.CalcBoundingBox();
    QnlPrimitive::CopyBox(points, *this);
}
