// The object records of every workspace object type, as the workspace reader and the archive
// entries read them. The first byte picks the type (and, for meshes and point lists, the
// older record layouts); the rest is the record.
#include <memory>
#include <vector>

#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLObjectFactory.h"
#include "platform/CFile.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Current goes through the object's own Read; Old exists for point lists and meshes, V17 for
// meshes alone.
enum class Layout { Current, V17, Old };

struct Kind {
    int type;
    Layout layout;
};

// The position in this table is the meaning of the input's first byte, modulo the 18 entries: byte
// 20 gives entry 2, a mesh in the current layout. The seed files rely on this order, so a row
// inserted in the middle makes them pick other types.
const Kind kKinds[] = {
    {CQNLObject::kPtCloud, Layout::Current},     {CQNLObject::kPtCloud, Layout::Old},
    {CQNLObject::kTriMesh, Layout::Current},     {CQNLObject::kTriMesh, Layout::V17},
    {CQNLObject::kTriMesh, Layout::Old},         {CQNLObject::kCylinder, Layout::Current},
    {CQNLObject::kPlane, Layout::Current},       {CQNLObject::kLine, Layout::Current},
    {CQNLObject::kSplineCurve, Layout::Current}, {CQNLObject::kSphere, Layout::Current},
    {CQNLObject::kCircle, Layout::Current},      {CQNLObject::kEllipse, Layout::Current},
    {CQNLObject::kBSplineSurface, Layout::Current}, {CQNLObject::kCone, Layout::Current},
    {CQNLObject::kBox, Layout::Current},         {CQNLObject::kQuadric, Layout::Current},
    {CQNLObject::kTriangCloud, Layout::Current}, {CQNLObject::kPointCloud, Layout::Current},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    const Kind& kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
    std::unique_ptr<CQNLObject> object(CreateObjectOfType(kind.type));
    QnlFuzz::Require(object != nullptr);
    // The size check above guarantees the selector byte; an input of that byte alone gives an
    // empty record.
    CMemFile file(QnlFuzz::AfterSelector(data, size));
    bool ok = false;
    // The static casts below are unchecked: they hold because the table pairs the older layouts
    // with point lists and meshes only. A new row with an older layout needs its own branch here.
    if (kind.layout == Layout::Current)
        ok = object->Read(file);
    else if (kind.type == CQNLObject::kPtCloud)
        ok = static_cast<CObjPtCloud&>(*object).ReadOld(file);
    else if (kind.layout == Layout::V17)
        ok = static_cast<CObjTriMesh&>(*object).ReadV17(file);
    else
        ok = static_cast<CObjTriMesh&>(*object).ReadOld(file);
    if (ok) {
        // Walks the accepted data once more, so that a record which reads well but breaks later
        // use shows up too.
        object->CalcBoundingBox();
        if (kind.type == CQNLObject::kTriMesh)
            QnlFuzz::CheckMeshRead(0, static_cast<CObjTriMesh&>(*object));
    } else if (kind.type == CQNLObject::kTriMesh) {
        // Any non-zero result makes the check demand a mesh without points and triangles.
        QnlFuzz::CheckMeshRead(-1, static_cast<CObjTriMesh&>(*object));
    }
    return 0;
}
