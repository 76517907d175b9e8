// The mesh toolbox's Invert Normals command: turns round every selected mesh under the wait
// cursor.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/CQNLUserInterface.h"

// Works in place on each mesh, so no result object is made and no undo step is opened here. The
// cast skips null entries and objects of other types, and an empty selection only switches the
// wait cursor on and off.
void CQNLMeshFunc::InvertNormalsCommand(const std::vector<CQNLObject*>& selection)
{
    QnlUI().BeginWaitCursor();
    for (CQNLObject* object : selection)
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object))
            InvertNormals(mesh);
    QnlUI().EndWaitCursor();
}

static void RegisterMeshFuncCommandRows(CQNLCommandRows& rows)
{
    rows.Register(32986, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshFunc::InvertNormalsCommand",
                                         &CQNLMeshFunc::InvertNormalsCommand));
}

static const CQNLCommandSource kMeshFuncCommandRows(RegisterMeshFuncCommandRows);
