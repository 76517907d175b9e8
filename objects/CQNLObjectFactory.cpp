#include "objects/CQNLObjectFactory.h"

#include "objects/CObjBSplineSurface.h"
#include "objects/CObjBox.h"
#include "objects/CObjCircle.h"
#include "objects/CObjCone.h"
#include "objects/CObjCylinder.h"
#include "objects/CObjEllipse.h"
#include "objects/CObjLine.h"
#include "objects/CObjPlane.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjQuadric.h"
#include "objects/CObjSphere.h"
#include "objects/CObjSplineCurve.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"

CQNLObject* CreateObjectOfType(int type)
{
    switch (type) {
    case CQNLObject::kPtCloud: return new CObjPtCloud();
    case CQNLObject::kTriMesh: return new CObjTriMesh();
    case CQNLObject::kCylinder: return new CObjCylinder(0);
    case CQNLObject::kPlane: return new CObjPlane(0);
    case CQNLObject::kLine: return new CObjLine(0);
    case CQNLObject::kSplineCurve: return new CObjSplineCurve();
    case CQNLObject::kSphere: return new CObjSphere(0);
    case CQNLObject::kCircle: return new CObjCircle();
    case CQNLObject::kEllipse: return new CObjEllipse(0);
    case CQNLObject::kCone: return new CObjCone(0);
    case CQNLObject::kBSplineSurface: return new CObjBSplineSurface(0);
    case CQNLObject::kBox: return new CObjBox(0);
    case CQNLObject::kQuadric: return new CObjQuadric(0);
    case CQNLObject::kPointCloud: return new CObjPointCloud(0, true);
    case CQNLObject::kTriangCloud: return new CObjTriangCloud(0, true);
    default: return nullptr;
    }
}
