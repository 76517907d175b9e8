// Conversions between the old object kinds (indexed point cloud, triangulated cloud) and the new
// ones (point list, triangle mesh). Each object of the source kind is replaced by a converted
// object with its name, group, colours, point size, display mode and visibility. The source
// goes into one undo step, so a conversion can be undone like any other command and the step
// before it survives.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <functional>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"

namespace {

// Replaces every object of the type in the selection by convert(object), in one undo step.
void ConvertEach(CQNLDoc& doc, const std::vector<CQNLObject*>& selection, int type, const char* stepName,
                 const std::function<CQNLObject*(CQNLObject*)>& convert)
{
    CQNLToolboxCommand command(doc, stepName);
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        if (o->GetType() != type)
            continue;
        CQNLObject* converted = convert(o);
        const std::string group = o->GetGroupName();
        command.AddResult(o, converted, 0, group, true);
        converted->SetColor(o->GetColor());
        converted->SetColorIndex(o->GetColorIndex());
        converted->SetPointSize(o->GetPointSize());
        converted->SetVisible(o->IsVisible());
    }
}

} // namespace

void CQNLEditFunc::ConvertPtCloudToPointCloud(const std::vector<CQNLObject*>& selection)
{
    ConvertEach(*m_pDoc, selection, CQNLObject::kPtCloud, "New->Old Cloud", [this](CQNLObject* o) {
        auto* cloud = new CObjPointCloud(0, true);
        CopyPtCloudToPointCloud(static_cast<CObjPtCloud*>(o), cloud);
        return cloud;
    });
}

void CQNLEditFunc::ConvertPointCloudToPtCloud(const std::vector<CQNLObject*>& selection)
{
    ConvertEach(*m_pDoc, selection, CQNLObject::kPointCloud, "Old->New Cloud", [this](CQNLObject* o) {
        auto* cloud = new CObjPtCloud;
        CopyPointCloudToPtCloud(static_cast<CObjPointCloud*>(o), cloud);
        return cloud;
    });
}

void CQNLEditFunc::ConvertTriangCloudToTriMesh(const std::vector<CQNLObject*>& selection)
{
    ConvertEach(*m_pDoc, selection, CQNLObject::kTriangCloud, "Old->New Mesh", [this](CQNLObject* o) {
        auto* mesh = new CObjTriMesh;
        CopyTriangCloudToTriMesh(static_cast<CObjTriangCloud*>(o), mesh);
        return mesh;
    });
}

void CQNLEditFunc::ConvertTriMeshToTriangCloud(const std::vector<CQNLObject*>& selection)
{
    ConvertEach(*m_pDoc, selection, CQNLObject::kTriMesh, "New->Old Mesh", [this](CQNLObject* o) {
        auto* cloud = new CObjTriangCloud(0, true);
        CopyTriMeshToTriangCloud(static_cast<CObjTriMesh*>(o), cloud);
        return cloud;
    });
}

static void RegisterEditFuncConvertRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    rows.Register(33108, QnlDirectRow(QnlRowCall("CQNLEditFunc::ConvertPointCloudToPtCloud", {kStage1},
                                                 &CQNLEditFunc::ConvertPointCloudToPtCloud)));
    rows.Register(33109, QnlDirectRow(QnlRowCall("CQNLEditFunc::ConvertPtCloudToPointCloud", {kStage1},
                                                 &CQNLEditFunc::ConvertPtCloudToPointCloud)));
    rows.Register(33110, QnlDirectRow(QnlRowCall("CQNLEditFunc::ConvertTriangCloudToTriMesh", {kStage1},
                                                 &CQNLEditFunc::ConvertTriangCloudToTriMesh)));
    rows.Register(33111, QnlDirectRow(QnlRowCall("CQNLEditFunc::ConvertTriMeshToTriangCloud", {kStage1},
                                                 &CQNLEditFunc::ConvertTriMeshToTriangCloud)));
}

static const CQNLCommandSource kEditFuncConvertRows(RegisterEditFuncConvertRows);
