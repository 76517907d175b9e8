/*
 * Turns a stored type code into a new, empty object on the heap. CreateObjectOfType asks the
 * built-in switch first and then a process-wide map of creator functions that RegisterObjectKind
 * fills. A code known to neither gives null, so the caller has to test the result.
 */
#include "objects/CQNLObjectFactory.h"

#include "objects/primitives/CObjBSplineSurface.h"
#include "objects/primitives/CObjBox.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/primitives/CObjCone.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjEllipse.h"
#include "objects/primitives/CObjLine.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjQuadric.h"
#include "objects/primitives/CObjSphere.h"
#include "objects/primitives/CObjSplineCurve.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"

#include <map>

namespace {

// Kinds registered by higher folders; a function-local map, so registrations made while other
// static objects are constructed find it ready.
std::map<int, QnlObjectCreator>& RegisteredKinds()
{
    static std::map<int, QnlObjectCreator> kinds;
    return kinds;
}

CQNLObject* CreateBuiltInObject(int type)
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

} // namespace

CQNLObject* CreateObjectOfType(int type)
{
    // Because this lookup returns first, a creator registered under a built-in code is stored but
    // is not called.
    if (CQNLObject* object = CreateBuiltInObject(type))
        return object;
    const auto found = RegisteredKinds().find(type);
    // A code registered with a null creator counts as unknown; without the second test the call
    // would go through a null function pointer.
    return found != RegisteredKinds().end() && found->second ? found->second() : nullptr;
}

void RegisterObjectKind(int type, QnlObjectCreator create)
{
    // Assignment through the index operator is what lets a later registration replace an earlier
    // one; insert would keep the first.
    RegisteredKinds()[type] = create;
}
