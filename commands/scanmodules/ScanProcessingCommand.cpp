/*
 * Sets the view's cursor on construction, resets it on destruction, and in between runs a work
 * function over the selected clouds. Successful results gather in a pending list that is handed
 * over once, after the loop.
 */
#include "commands/scanmodules/ScanProcessingCommand.h"

#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLPendingResults.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"

CScanProcessingCommand::CScanProcessingCommand(CQNLDoc& doc, CQNLView* view, std::string stepName,
                                               std::string statusText)
    : m_Command(doc, std::move(stepName), std::move(statusText)), m_pView(view)
{
    if (m_pView)
        m_pView->SetCursorKind(2);
}

CScanProcessingCommand::~CScanProcessingCommand()
{
    // A destructor's body runs before its members are destroyed, so bar and cursor are reset while
    // m_Command still exists.
    QnlProgress().SetProgress(0);
    if (m_pView)
        m_pView->SetCursorKind(0);
}

void CScanProcessingCommand::ForEachCloud(const std::vector<CQNLObject*>& selection, int keepSource,
                                          const std::string& group,
                                          const std::function<std::string(int index)>& failText,
                                          const std::function<int(CObjPtCloud*, CObjPtCloud*, int)>& work)
{
    // A copy: results replacing their sources change the document's selection.
    const std::vector<CQNLObject*> objects = selection;
    CQNLPendingResults pending(m_Command);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(objects[i]);
        auto* result = new CObjPtCloud;
        // Skipped objects count as well: after a leading mesh, the first cloud has index 1.
        const int index = static_cast<int>(i);
        const int code = work(cloud, result, index);
        // Asked before the code is looked at, so a work that fails because of the stop shows no
        // error. The result is not pending yet and must be deleted here.
        if (pending.Stopped()) {
            delete result;
            break;
        }
        if (code != 0) {
            CQNLToolboxCommand::Fail(result, failText(index));
            continue;
        }
        pending.Add(cloud, result, keepSource, group, true);
    }
    pending.HandOver();
}

bool CScanProcessingCommand::CloudsHaveNormals(const std::vector<CQNLObject*>& selection)
{
    // A selection without clouds gives true.
    for (const CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud && !static_cast<const CObjPtCloud*>(object)->m_bHasNormals)
            return false;
    return true;
}
