/*
 * Carries a toolbox command from its dialogs to its results in the document. An object of the
 * class lives as long as the command works: construction and destruction bracket the wait cursor
 * and status text, and a flag ties all changes to one undo step. Each result ends in one of two
 * ways: AddResult gives it to the document, or Fail deletes it. AddChangedResult chooses between
 * them by comparing result and source, and ForEachMesh runs that choice over a list of meshes. The
 * dialog and message helpers are static, so they can run before a command object exists.
 */
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/SameSurface.h"
#include "commands/geometry/ToolboxSelection.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CKODDlg.h"
#include "tools/parameters/CSingleParamInputDlg.h"

const char* const CQNLToolboxCommand::kNoMesh = "Please select a mesh!";

// Without an application object the text goes straight to the user interface, so commands can also
// run there.
void CQNLToolboxCommand::ShowStatus(const std::string& text)
{
    if (CQNLApp* app = QnlGetApp())
        app->SetStatusText(text, 0);
    else
        QnlUI().SetStatusText(text, 0);
}

// Begins no undo step: a command may still turn out to change nothing.
CQNLToolboxCommand::CQNLToolboxCommand(CQNLDoc& doc, std::string stepName, std::string statusText)
    : m_Doc(doc), m_StepName(std::move(stepName)), m_bStatus(!statusText.empty())
{
    QnlUI().BeginWaitCursor();
    if (m_bStatus)
        ShowStatus(statusText);
}

CQNLToolboxCommand::~CQNLToolboxCommand()
{
    QnlUI().EndWaitCursor();
    if (m_bStatus)
        ShowStatus("Ready");
}

int CQNLToolboxCommand::KeepOldDataDefault()
{
    return QnlDisplaySwitches().keepOldData;
}

int CQNLToolboxCommand::AskKeepOldData(const std::string& caption, int start)
{
    CKODDlg dlg;
    dlg.m_Caption = caption;
    dlg.m_nKeepOldData = start;
    return dlg.DoModal() == IDOK ? dlg.m_nKeepOldData : -1;
}

bool CQNLToolboxCommand::AskValue(CSingleParamInputDlg& dlg, const char* caption, const char* label, const char* unit,
                                  float value, int keepStart)
{
    dlg.m_Caption = caption;
    dlg.m_Label = label;
    dlg.m_Unit = unit;
    dlg.m_fValue = value;
    dlg.m_nKeepOldData = keepStart;
    return dlg.DoModal() == IDOK;
}

std::vector<CObjTriMesh*> CQNLToolboxCommand::SelectedMeshes(const std::vector<CQNLObject*>& selection)
{
    return toolbox::AcceptSelection<CObjTriMesh>(selection, kNoMesh);
}

bool CQNLToolboxCommand::Refuse(const std::string& why)
{
    AfxMessageBox(why, MB_OK | MB_ICONWARNING);
    return false;
}

// Takes over the result; the caller must not delete it afterwards.
void CQNLToolboxCommand::AddResult(CQNLObject* source, CQNLObject* result, int keepSource, const std::string& group,
                                   bool sourceDisplayMode)
{
    // Must come before AddObject, which may move the source into the undo step.
    BeginStep();
    // Read before the hand-over, while the source is still in the document.
    const int displayMode = source->GetDisplayMode();
    result->CalcBoundingBox();
    m_Doc.AddObject(source, result, keepSource);
    result->SetGroupName(group);
    if (sourceDisplayMode)
        result->SetDisplayMode(displayMode);
}

std::vector<CObjTriMesh*> CQNLToolboxCommand::ForEachMesh(const std::vector<CObjTriMesh*>& meshes, int keepSource,
                                                          const std::string& group, bool sourceDisplayMode,
                                                          const std::string& failMessage,
                                                          const std::function<int(CObjTriMesh*, CObjTriMesh*)>& work)
{
    std::vector<CObjTriMesh*> done;
    for (CObjTriMesh* mesh : meshes) {
        auto* result = new CObjTriMesh;
        // A new watch for each mesh, so ESC stops only the mesh being worked on.
        // CQNLPendingResults keeps one watch for the whole run instead.
        const CQNLEscWatch esc;
        const int code = work(mesh, result);
        // Tested before the code, because stopped work may return either success or failure.
        if (esc.Pressed()) {
            // The user stopped this mesh: no result and no failure message; the next one runs.
            delete result;
            continue;
        }
        // Both branches dispose of the result, by deleting it or handing it over, so nothing is
        // left to free.
        if (code != 0)
            Fail(result, failMessage);
        else if (AddChangedResult(mesh, result, keepSource, group, sourceDisplayMode))
            done.push_back(mesh);
    }
    // These are the source meshes, not the results; unless keepSource is 1 they now lie in the
    // undo step.
    return done;
}

// With the limit of 0.0001 mm, a point shifted by 0.00005 mm in x still counts as unchanged, one
// shifted by 0.001 mm does not.
bool CQNLToolboxCommand::Unchanged(const CQNLObject& source, const CQNLObject& result, bool normals)
{
    // A point list's normals are part of what a command may make (fitted normals of a flat
    // patch whose points stay), so they count unless the command makes none of its own; a
    // mesh's follow from its triangles.
    return QnlSameGeometryWithin(source, result, kUnchangedWithin, normals);
}

std::string CQNLToolboxCommand::NothingToChange(const CQNLObject& source) const
{
    return StrFormat("%s: nothing to change in %s", m_StepName.c_str(), source.GetName().c_str());
}

std::string CQNLToolboxCommand::AlreadyAligned(const CQNLObject& object)
{
    // Four decimals just show the limit of 0.0001; a smaller limit would need more, or the text
    // would read 0.0000.
    return StrFormat("%s is already aligned: aligning it would move it by no more than %.4f mm",
                     object.GetName().c_str(), static_cast<double>(kUnchangedWithin));
}

bool CQNLToolboxCommand::AddChangedResult(CQNLObject* source, CQNLObject* result, int keepSource,
                                          const std::string& group, bool sourceDisplayMode,
                                          const std::string& unchangedMessage, bool normals)
{
    // Compared before AddResult, so an unchanged result neither begins a step nor moves its
    // source.
    if (Unchanged(*source, *result, normals)) {
        Fail(result, unchangedMessage.empty() ? NothingToChange(*source) : unchangedMessage);
        return false;
    }
    AddResult(source, result, keepSource, group, sourceDisplayMode);
    return true;
}

void CQNLToolboxCommand::MoveToUndo(CQNLObject* source)
{
    // The step has to be open first, so that the source lands in this command's step and not in
    // the previous one.
    BeginStep();
    m_Doc.MoveObjectToUndo(source);
}

// The result is deleted before the message is shown, so the message must not refer to a string the
// result owns. A null result is allowed: only the message remains.
void CQNLToolboxCommand::Fail(CQNLObject* result, const std::string& message)
{
    delete result;
    if (!message.empty())
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
}

void CQNLToolboxCommand::BeginStep()
{
    // Later calls do nothing, so five results share one step and one Undo takes them all back.
    // Changed() reads the same flag.
    if (m_bStepBegun)
        return;
    m_Doc.m_Undo.Begin(m_StepName);
    m_bStepBegun = true;
}
