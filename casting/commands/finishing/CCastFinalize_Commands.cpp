// The document operations of the casting finishing on whole elements: Merge Elements (33642),
// Separate Elements (33700) and Remove Penetration (33665), and the tool entry points through
// which the document's commands and the dispatcher reach them.
#include <algorithm>
#include <memory>

#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/finishing/CCastFinalize.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "objects/CObjTriMesh.h"
#include "objects/QnlElementNames.h"
#include "platform/CQNLStringTable.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

const char kCastConst[] = "CastConst";

// What Remove Penetration tells the user: for each element (named as the list the elements
// were picked from names it, among every element of the casting) what was removed, how deep
// and where, or that nothing penetrates it; when nothing penetrates any, that nothing was
// changed.
std::string PenetrationReport(const CQNLDoc& doc, const std::vector<CObjTriMesh*>& elements,
                              const std::vector<CCastPenetration>& removed)
{
    const std::vector<CQNLObject*> listed = QnlGroupObjects(doc, kCastConst);
    const std::vector<std::string> listedNames = QnlElementNames({listed.begin(), listed.end()});
    std::string lines;
    bool any = false;
    for (size_t i = 0; i < elements.size() && i < removed.size(); ++i) {
        const auto at = std::find(listed.begin(), listed.end(), elements[i]);
        const std::string name = at != listed.end() ? listedNames[static_cast<size_t>(at - listed.begin())]
                                                    : QnlElementName(*elements[i]);
        const CCastPenetration& r = removed[i];
        if (r.depth >= CCastFinalize::kPenetrationDepth) {
            any = true;
            lines += StrFormat("\n    %s: %.2f mm3 removed, the antagonist reached %.2f mm deep (deepest at %.1f, %.1f, %.1f)",
                               name.c_str(), std::max(r.volume, 0.0), r.depth, r.at[0], r.at[1], r.at[2]);
        } else {
            lines += StrFormat("\n    %s: nothing penetrates", name.c_str());
        }
    }
    if (!any)
        return StrFormat("Nothing penetrates: the antagonist reaches into none of the chosen elements "
                         "(none by %.2f mm or more). Nothing was changed.",
                         CCastFinalize::kPenetrationDepth) + lines;
    return "Remove Penetration removed what the antagonist reaches into:" + lines;
}

// Builds the display copy, redraws, marks the order changed and autosaves it.
void FinishStep(CQNLDoc& doc, CObjTriMesh* shown)
{
    if (shown)
        shown->BuildReducedMesh(0.02f, false);
    doc.UpdateAllViews(1);
    doc.m_bOrderModified = true;
    doc.AutoSave();
}

} // namespace

void CCastFinalize::MergeElements(CObjTriMesh* model, const std::vector<CObjTriMesh*>& elements,
                                  const std::vector<CObjTriMesh*>& extras)
{
    if (!m_pDoc || elements.empty())
        return;
    if (!model) {
        CQNLToolboxCommand::Refuse("Merge Elements needs the model: load or finalize the \"FixedModel\" first.");
        return;
    }
    CQNLDoc& doc = *m_pDoc;
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    auto result = std::make_unique<CObjTriMesh>();
    int code;
    bool stopped;
    {
        CQNLToolboxCommand command(doc, QnlLoadString(239), QnlLoadString(204));
        const int timer = monitor->StartTimer();
        CQNLEscWatch esc;
        code = Merge(model, elements, extras, result.get());
        stopped = esc.Pressed();
        monitor->LogElapsed(timer, "Merge Elements");
    }
    // ESC: the merge is dropped, the elements stay as they are.
    if (stopped) {
        QnlProgress().SetProgress(0);
        return;
    }
    if (code != 0) {
        AfxMessageBox(QnlLoadString(240), MB_OK);
        return;
    }
    // The undo step begins only now, so a failed merge keeps the previous one.
    CQNLToolboxCommand command(doc, QnlLoadString(239));
    CObjTriMesh* merged = result.release();
    command.AddResult(elements.front(), merged, 1, kCastConst, true);
    merged->m_Attributes.clear();
    merged->m_nEditLock = 0;
    merged->SetName("FinalConstruction");
    for (CObjTriMesh* element : elements) {
        auto* locked = new CObjTriMesh(*element);
        command.AddResult(element, locked, 0, element->GetGroupName(), true);
        locked->m_nEditLock = 1;
        merged->m_Attributes.push_back(locked->GetId());
    }
    FinishStep(doc, merged);
}

void CCastFinalize::SeparateElements(CObjTriMesh* finalConstruction)
{
    if (!m_pDoc || !finalConstruction)
        return;
    CQNLDoc& doc = *m_pDoc;
    // Every id must name an object before anything changes.
    std::vector<CQNLObject*> merged;
    for (int id : finalConstruction->m_Attributes) {
        CQNLObject* o = doc.m_Objects.FindById(id);
        if (!o) {
            CQNLToolboxCommand::Refuse(
                StrFormat("Separating failed: element %d of the final construction is missing.", id));
            return;
        }
        merged.push_back(o);
    }
    {
        CQNLToolboxCommand command(doc, QnlLoadString(379));
        for (CQNLObject* o : merged) {
            CQNLObject* copy = nullptr;
            if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
                copy = new CObjTriMesh(*mesh);
            else
                continue;
            command.AddResult(o, copy, 0, o->GetGroupName(), true);
            copy->m_nEditLock = 0;
        }
        command.MoveToUndo(finalConstruction);
    }
    doc.UpdateAllViews(1);
}

void CCastFinalize::RemovePenetration(CObjTriMesh* antagonist, const std::vector<CObjTriMesh*>& elements)
{
    if (!m_pDoc || elements.empty())
        return;
    if (!antagonist) {
        CQNLToolboxCommand::Refuse("Remove Penetration needs the antagonist: there is no unlocked \"Antagonist\".");
        return;
    }
    CQNLDoc& doc = *m_pDoc;
    // Every element is done first; the document changes only when all of them succeeded.
    std::vector<std::unique_ptr<CObjTriMesh>> results;
    std::vector<CCastPenetration> removed;
    std::string why;
    {
        CQNLToolboxCommand working(doc, QnlLoadString(292), QnlLoadString(204));
        for (CObjTriMesh* element : elements) {
            auto result = std::make_unique<CObjTriMesh>();
            removed.emplace_back();
            if (RemovePenetrationFromElement(antagonist, element, result.get(), &why, &removed.back()) < 0)
                break;
            results.push_back(std::move(result));
        }
    }
    if (results.size() != elements.size()) {
        CastShowFailure(QnlLoadString(242), why);
        return;
    }
    const std::string told = PenetrationReport(doc, elements, removed);
    CQNLMonitor::GetInstance()->Log(told + "\n");
    // An element the antagonist only grazes stays as it is; when that is every element, nothing
    // changes and no undo step is made.
    bool any = false;
    for (const CCastPenetration& r : removed)
        any = any || r.depth >= kPenetrationDepth;
    if (!any) {
        AfxMessageBox(told, MB_OK | MB_ICONINFORMATION);
        return;
    }
    {
        CQNLToolboxCommand command(doc, QnlLoadString(292));
        CObjTriMesh* last = nullptr;
        for (size_t i = 0; i < elements.size(); ++i)
            if (removed[i].depth >= kPenetrationDepth) {
                last = results[i].release();
                command.AddResult(elements[i], last, 0, elements[i]->GetGroupName(), true);
            }
        FinishStep(doc, last);
    }
    AfxMessageBox(told, MB_OK | MB_ICONINFORMATION);
}

void RegisterCastFinalizeTools()
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    // Merge Elements: the model first (when there is one), then the elements of "CastConst",
    // then every "RetentionOffset" and every "GapNoGo".
    tools.Register(EQnlTool::kMergeElements, [](CQNLDoc& doc, const CQNLToolRequest& request) {
        CObjTriMesh* model = nullptr;
        std::vector<CObjTriMesh*> elements, extras;
        for (CObjTriMesh* mesh : toolbox::SelectedOfKind<CObjTriMesh>(request.objects)) {
            const std::string& name = mesh->GetName();
            if (mesh->GetGroupName() == kCastConst)
                elements.push_back(mesh);
            else if (name == "RetentionOffset" || name == "GapNoGo")
                extras.push_back(mesh);
            else if (!model && (name == "GingivaModel" || name == "FixedModel"))
                model = mesh;
        }
        CCastFinalize finalize;
        finalize.m_pDoc = &doc;
        finalize.MergeElements(model, elements, extras);
    });
    tools.Register(EQnlTool::kSeparateElements, [](CQNLDoc& doc, const CQNLToolRequest& request) {
        const std::vector<CObjTriMesh*> meshes = toolbox::SelectedOfKind<CObjTriMesh>(request.objects);
        CCastFinalize finalize;
        finalize.m_pDoc = &doc;
        finalize.SeparateElements(meshes.empty() ? nullptr : meshes.front());
    });
    // Remove Penetration: the chosen elements against the first unlocked "Antagonist".
    tools.Register(EQnlTool::kRemovePenetration, [](CQNLDoc& doc, const CQNLToolRequest& request) {
        CCastFinalize finalize;
        finalize.m_pDoc = &doc;
        finalize.RemovePenetration(dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName("Antagonist", 0)),
                                   toolbox::SelectedOfKind<CObjTriMesh>(request.objects));
    });
}
