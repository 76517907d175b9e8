// The fence-cut and cylinder-cut commands: the cut dialog, the cut of every object by its kind
// and the results added to the document by the result code.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <functional>
#include <memory>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "tools/editing/CCutObjDlg.h"

namespace {

// The cut dialog preset to Inside and the keep-old-data default; false after Cancel.
bool AskCutMode(int& mode, int& keep)
{
    CCutObjDlg dlg;
    dlg.m_nCutMode = 0;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK || dlg.m_nCutMode < 0)
        return false;
    mode = dlg.m_nCutMode;
    keep = dlg.m_nKeepOldData;
    return true;
}

// Two empty results of the source's kind, or nulls for a kind the cut does not handle.
struct CutResults {
    std::unique_ptr<CQNLObject> first, second;
};

CutResults MakeResults(int type)
{
    auto make = [type]() -> std::unique_ptr<CQNLObject> {
        switch (type) {
        case CQNLObject::kPtCloud:
            return std::make_unique<CObjPtCloud>();
        case CQNLObject::kTriMesh:
            return std::make_unique<CObjTriMesh>();
        case CQNLObject::kTriangCloud:
            return std::make_unique<CObjTriangCloud>(0, true);
        case CQNLObject::kPointCloud:
            return std::make_unique<CObjPointCloud>(0, true);
        default:
            return nullptr;
        }
    };
    return {make(), make()};
}

// The names of the single-result groups: Split mode and the other modes.
struct CutGroups {
    std::string split, cut;
};

// Adds the pieces of one cut by its result code; code 3 moves the source into the undo step
// when removeEmptySource is set and the source is not kept.
void AddCutResults(CQNLToolboxCommand& command, CQNLObject* source, CutResults& results, int code, int mode,
                   int keep, const CutGroups& groups, bool removeEmptySource)
{
    const std::string& single = mode == 2 ? groups.split : groups.cut;
    switch (code) {
    case 0: {
        command.AddResult(source, results.first.release(), 1, "Split", true);
        CQNLObject* second = results.second.release();
        command.AddResult(source, second, keep, "Split_2", true);
        second->SetColorIndex(second->GetId());
        break;
    }
    case 1:
        command.AddResult(source, results.second.release(), keep, single, true);
        break;
    case 2:
        command.AddResult(source, results.first.release(), keep, single, true);
        break;
    default:
        if (removeEmptySource && !keep)
            command.MoveToUndo(source);
        break;
    }
}

} // namespace

void CQNLEditFunc::CutByFence(const std::vector<CQNLObject*>& objects, const CObjPtCloud* fence)
{
    int mode = 0, keep = 0;
    if (!AskCutMode(mode, keep))
        return;
    // The screen-space cuts project through the camera's matrices, which are those of the
    // view's context; the dialog may have let another context become current.
    if (m_pView)
        m_pView->MakeCurrent();
    const CutGroups groups{QnlLoadString(155), QnlLoadString(156)};
    {
        CQNLToolboxCommand command(*m_pDoc, QnlLoadString(154));
        // Adding results changes the document's lists; the loop runs on a copy.
        const std::vector<CQNLObject*> list = objects;
        for (CQNLObject* o : list) {
            CutResults results = MakeResults(o->GetType());
            if (!results.first)
                continue;
            int code = 3;
            switch (o->GetType()) {
            case CQNLObject::kPtCloud:
                code = CutPtCloudByFence(static_cast<CObjPtCloud*>(o), static_cast<CObjPtCloud*>(results.first.get()),
                                         static_cast<CObjPtCloud*>(results.second.get()), mode, fence);
                break;
            case CQNLObject::kTriMesh:
                code = CutTriMeshByFence(static_cast<CObjTriMesh*>(o), static_cast<CObjTriMesh*>(results.first.get()),
                                         static_cast<CObjTriMesh*>(results.second.get()), mode, fence);
                break;
            case CQNLObject::kTriangCloud:
                code = CutTriangCloudByFence(static_cast<CObjTriangCloud*>(o),
                                             static_cast<CObjTriangCloud*>(results.first.get()),
                                             static_cast<CObjTriangCloud*>(results.second.get()), mode, fence);
                break;
            default:
                code = CutPointCloudByFence(static_cast<CObjPointCloud*>(o),
                                            static_cast<CObjPointCloud*>(results.first.get()),
                                            static_cast<CObjPointCloud*>(results.second.get()), mode, fence);
                break;
            }
            AddCutResults(command, o, results, code, mode, keep, groups, false);
        }
    }
    m_pDoc->m_Objects.MakeDisplayNamesUnique();
    m_pDoc->UpdateAllViews(1);
}

void CQNLEditFunc::CutByCylinder(const std::vector<CQNLObject*>& objects, const float* axisPoint, const float* axis,
                                 float radius)
{
    int mode = 0, keep = 0;
    if (!AskCutMode(mode, keep))
        return;
    const CutGroups groups{"Split", "Cut"};
    {
        CQNLToolboxCommand command(*m_pDoc, "Cut");
        const std::vector<CQNLObject*> list = objects;
        for (CQNLObject* o : list) {
            const int type = o->GetType();
            if (type != CQNLObject::kPtCloud && type != CQNLObject::kTriMesh)
                continue;
            CutResults results = MakeResults(type);
            const int code =
                type == CQNLObject::kPtCloud
                    ? CutPtCloudByCylinder(static_cast<CObjPtCloud*>(o), static_cast<CObjPtCloud*>(results.first.get()),
                                           static_cast<CObjPtCloud*>(results.second.get()), mode, axisPoint, axis,
                                           radius)
                    : CutTriMeshByCylinder(static_cast<CObjTriMesh*>(o), static_cast<CObjTriMesh*>(results.first.get()),
                                           static_cast<CObjTriMesh*>(results.second.get()), mode, axisPoint, axis,
                                           radius);
            AddCutResults(command, o, results, code, mode, keep, groups, true);
        }
    }
    m_pDoc->m_Objects.MakeDisplayNamesUnique();
    m_pDoc->UpdateAllViews(1);
}
