// The element builders of the plates that lie on the model: the upper base (textured "Base
// Rough") and the occlusal rest. Neither is healed nor subtracted from the model.
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/construction/CCastOKBase.h"
#include "core/model/CQNLConstructionRecord.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Turns a border curve on the model into a plate mesh and writes the dimensions and the border
// into the element's construction record. The upper base is made in steps: cut a patch, keep a
// lifted and an untouched copy, build the plate. The occlusal rest leaves cutting and building to
// one call. Both read the shared model, work on objects of their own and fill an element the
// caller supplies; a step that returns non-zero ends the build with a reason in why.
constexpr int kBaseRough = 3;
constexpr float kLift = 0.05f;
constexpr const char* kNoPatch = "its border cuts no patch out of the model (it must be a closed line on the model)";
constexpr const char* kNoPlate = "no plate could be built on the patch inside its border";

} // namespace

int CCastAutoLineDetection::BuildUpperBase(CObjPtCloud* border, CObjTriMesh* element, std::string* why)
{
    CObjTriMesh* model = m_pModel;
    if (!model || !border || !element)
        return Failed(why, "there is no model or no border");
    const std::array<float, 3> dims = m_Settings.UpperBase();
    CCastOKBase base;
    CObjTriMesh patch;
    if (base.CutBasePatch(model, border, &patch, 0) != 0)
        return Failed(why, kNoPatch);
    // The patch lifted 0.05 mm along its normals: the record's enhancement surface.
    CObjTriMesh lifted;
    for (const CQNLPt& p : patch.m_Points) {
        CQNLPt q = p;
        // A vertex at z = 2 with normal (0, 0, 1) goes to z = 2.05. The points keep the order of
        // the patch, so its triangles can be added unchanged below.
        q.x = static_cast<float>(p.x + static_cast<double>(kLift) * p.nx);
        q.y = static_cast<float>(p.y + static_cast<double>(kLift) * p.ny);
        q.z = static_cast<float>(p.z + static_cast<double>(kLift) * p.nz);
        q.state = 0;
        lifted.AddPoint(q);
    }
    for (const CQNLMeshTri& t : patch.m_Triangles)
        lifted.AddTriangle(t);
    lifted.CalcBoundingBox();
    // Taken before BuildPlate, which gets the patch through a non-const pointer, so the record
    // holds the patch as it was cut.
    const CObjTriMesh patchCopy(patch);
    const std::vector<float> zeros(patch.m_Points.size(), 0.0f);
    const std::vector<float> thickness(patch.m_Points.size(), dims[0]);
    if (base.BuildPlate(&patch, thickness, 1, kBaseRough, element) != 0)
        return Failed(why, base.m_LibraryFault.empty() ? std::string(kNoPlate) : base.m_LibraryFault);
    element->m_ConstructionRecord.SetUpperBase(dims[0], dims[1], dims[2], kBaseRough, border, nullptr, &patchCopy,
                                               &lifted, &zeros, &zeros, &zeros);
    Finish(element, "Upper Base");
    return 0;
}

int CCastAutoLineDetection::BuildOcclusalRest(CObjPtCloud* border, CObjTriMesh* element, std::string* why)
{
    CObjTriMesh* model = m_pModel;
    if (!model || !border || !element)
        return Failed(why, "there is no model or no border");
    const std::array<float, 2> dims = m_Settings.OcclusalRest();
    CCastOKBase base;
    // Any non-zero result looks the same here, which is why the reason names both causes.
    if (base.CreateBase(model, border, dims[0], dims[1], element) != 0)
        return Failed(why, "no plate could be built inside its border (the border cuts no patch out of the model, "
                           "or the plate on it failed)");
    element->m_ConstructionRecord.SetOcclusalRest(dims[0], dims[1], border);
    Finish(element, "Occlusal Rest");
    return 0;
}
