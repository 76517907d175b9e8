// The road from a command to its input objects: candidate lists, the pending command and its
// selection stage, the automatic choice of a single candidate and the selection dialogs.
#include "app/document/CQNLDoc.h"

#include <algorithm>

#include "app/dispatch/CQNLSelectionDialogs.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
// Keeps the objects for which keep() holds, in order.
template <class Keep> void Filter(std::vector<CQNLObject*>& objects, size_t from, Keep keep)
{
    // Entries before index "from" are neither tested nor moved. With from = 2 and five objects,
    // only the last three can be dropped.
    objects.erase(std::remove_if(objects.begin() + static_cast<long>(from), objects.end(),
                                 [&](const CQNLObject* o) { return !keep(o); }),
                  objects.end());
}

// The object kind of a type code, as the user reads it.
std::string KindName(int type)
{
    switch (type) {
    case -1:
        return "unlocked object";
    case CQNLObject::kPtCloud:
        return "point list";
    case CQNLObject::kTriMesh:
        return "mesh";
    case CQNLObject::kCylinder:
        return "cylinder";
    case CQNLObject::kPlane:
        return "plane";
    case CQNLObject::kLine:
        return "line";
    case CQNLObject::kSplineCurve:
        return "spline curve";
    case CQNLObject::kSphere:
        return "sphere";
    case CQNLObject::kCircle:
        return "circle";
    case CQNLObject::kEllipse:
        return "ellipse";
    case CQNLObject::kBSplineSurface:
        return "B-spline surface";
    case CQNLObject::kCone:
        return "cone";
    case CQNLObject::kBox:
        return "box";
    case CQNLObject::kQuadric:
        return "quadric";
    case CQNLObject::kCTImageStack:
        return "CT image stack";
    case CQNLObject::kTriangCloud:
        return "triangulated cloud";
    case CQNLObject::kPointCloud:
        return "indexed point cloud";
    default:
        return StrFormat("object of type %d", type);
    }
}

// What a stage asks for: "a mesh", "a hidden mesh or point list", "a mesh other than the ones
// chosen before".
std::string NeedText(const std::vector<int>& types, int kind, bool excluding)
{
    // Only kinds 2 and 3 restrict visibility, so only they add a word. Kind 2 with mesh and point
    // list gives "hidden mesh or point list".
    std::string kinds = kind == 2 ? "hidden " : kind == 3 ? "shown " : "";
    for (size_t i = 0; i < types.size(); ++i)
        kinds += (i == 0 ? "" : " or ") + KindName(types[i]);
    // This also keeps the text from being empty, which the front() call below relies on.
    if (types.empty())
        kinds += "object";
    // The article follows the first letter of the finished text, prefix included: "an indexed
    // point cloud", but "a hidden indexed point cloud".
    const bool vowel = std::string("aeiou").find(kinds.front()) != std::string::npos;
    return (vowel ? "an " : "a ") + kinds + (excluding ? " other than the ones chosen before" : "");
}
} // namespace

int CQNLDoc::CollectCandidatesExcluding(const std::vector<int>& types, std::vector<CQNLObject*>& out,
                                       const std::vector<CQNLObject*>* exclusion) const
{
    // The caller's list may already hold objects. The filter starts behind them, while the
    // returned count covers the whole list, old entries included.
    const size_t from = out.size();
    CollectByTypeList(types, out);
    if (exclusion) {
        // Objects are compared by id and not by pointer.
        std::vector<int> excludedIds;
        for (const CQNLObject* o : *exclusion)
            excludedIds.push_back(o->GetId());
        Filter(out, from, [&](const CQNLObject* o) {
            return std::find(excludedIds.begin(), excludedIds.end(), o->GetId()) == excludedIds.end();
        });
    }
    return static_cast<int>(out.size());
}

int CQNLDoc::CollectCandidatesByVisibility(const std::vector<int>& types, std::vector<CQNLObject*>& out,
                                          int visible) const
{
    const size_t from = out.size();
    CollectByTypeList(types, out);
    // "RetentionOffset" objects are dropped for either visibility, so a stage that asks for shown
    // or hidden objects does not offer them.
    Filter(out, from, [&](const CQNLObject* o) { return o->IsVisible() == visible && o->GetName() != "RetentionOffset"; });
    return static_cast<int>(out.size());
}

int CQNLDoc::CollectCandidatesByTypes(const std::vector<int>& types, std::vector<CQNLObject*>& out,
                                     int displayMode) const
{
    const size_t from = out.size();
    CollectByTypeList(types, out);
    // The display mode is the one to leave out: objects in that mode are dropped and those in
    // other modes stay.
    Filter(out, from, [&](const CQNLObject* o) { return o->GetDisplayMode() != displayMode; });
    return static_cast<int>(out.size());
}

void CQNLDoc::SetupCommandByTypes(std::string prompt, const std::vector<int>& types, int command, int displayMode)
{
    std::vector<CQNLObject*> candidates;
    // An empty result ends silently in StartSelection, whereas AskNextSelection tells the user
    // what was needed.
    CollectCandidatesByTypes(types, candidates, displayMode);
    StartSelection(std::move(prompt), candidates, command, 1, 0);
}

void CQNLDoc::SetupCommandByGroup(std::string prompt, std::string group, int command, int mode)
{
    std::vector<CQNLObject*> candidates;
    m_Objects.CollectByGroup(std::move(group), candidates);
    StartSelection(std::move(prompt), candidates, command, 1, mode);
}

void CQNLDoc::SetupCommandByGroupElements(std::string prompt, std::string group, int command, int mode)
{
    std::vector<CQNLObject*> candidates;
    m_Objects.CollectByGroup(std::move(group), candidates);
    // An element type of -1 marks an object without a construction record. Such objects and the
    // merged casting are not offered.
    Filter(candidates, 0, [](const CQNLObject* o) {
        return o->m_ConstructionRecord.m_nElementType != -1 && o->GetName() != "FinalConstruction";
    });
    StartSelection(std::move(prompt), candidates, command, 1, mode);
}

void CQNLDoc::StartSelection(std::string prompt, const std::vector<CQNLObject*>& candidates, int command, int stage,
                             int mode)
{
    // Returning before the assignments keeps an earlier pending command and its stage intact.
    if (candidates.empty())
        return;
    // Command and stage must be set before the branch below, because SetStageSelection reads
    // m_nStage to find the list it fills.
    m_nPendingCommand = command;
    m_nStage = stage;
    // One candidate with ForceObjectSelection() at 0 is taken without asking and the command runs
    // at once. Two candidates, or a forced selection, lead to the dialog.
    if (candidates.size() == 1 && ForceObjectSelection() == 0) {
        SetStageSelection(candidates);
        ExecutePendingCommand();
        return;
    }
    QnlSelectionDialogs().Open(*this, std::move(prompt), mode, candidates);
}

void CQNLDoc::AskNextSelection(std::string prompt, const std::vector<int>& types, int command, int stage, int kind,
                               const std::vector<CQNLObject*>* exclusion)
{
    std::vector<CQNLObject*> candidates;
    // Kinds 2 and 3 choose by visibility and ignore the exclusion list; the other kinds apply it.
    if (kind == 2 || kind == 3)
        CollectCandidatesByVisibility(types, candidates, kind == 3 ? 1 : 0);
    else
        CollectCandidatesExcluding(types, candidates, exclusion);
    // A stage with nothing to offer ends the command: the user learns what it needed, and the
    // pending command and stage stay as they were.
    if (candidates.empty()) {
        // The message mentions earlier choices only if a non-empty exclusion list took part in the
        // search. For kinds 2 and 3 it did not.
        const bool excluding = (kind == 0 || kind == 1) && exclusion && !exclusion->empty();
        // Stage 1 reads "cannot start"; from stage 2 on the user has already chosen something, so
        // it reads "cannot go on".
        AfxMessageBox(StrFormat("Nothing to choose for \"%s\": the command needs %s and the document holds none, "
                                "so it cannot %s",
                                prompt.c_str(), NeedText(types, kind, excluding).c_str(), stage <= 1 ? "start" : "go on"),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The kind travels on as the dialog's mode.
    StartSelection(std::move(prompt), candidates, command, stage, kind);
}

void CQNLDoc::SetStageSelection(const std::vector<CQNLObject*>& objects)
{
    // Only the list of the current stage is replaced, so the choices of the other stages survive.
    // A stage outside 1 to 3 changes nothing.
    switch (m_nStage) {
    case 1:
        m_Selection1 = objects;
        break;
    case 2:
        m_Selection2 = objects;
        break;
    case 3:
        m_Selection3 = objects;
        break;
    default:
        break;
    }
}
