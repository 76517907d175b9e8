// The casting workflow's commands of the document: opening the model-preparation, construction,
// crown and finishing tools with the objects they work on, the element picks that continue in
// the dispatcher, the occlusion and material-thickness switches, and the update handlers that
// decide from the objects' names and groups when each command is usable.
#include "app/document/CQNLDoc.h"

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLCommandTarget.h"
#include "platform/CQNLStringTable.h"

namespace {

// Group name of the construction elements. Tool inputs, element picks and enabling rules all
// search by it, so an element filed under another group is invisible to them.
const char kCastConst[] = "CastConst";

// The objects a tool gets, in its order.
enum class Objects {
    kNone,
    kSurface,
    kSurfaceThenElements,
    kElementsThenSurface,
    kTelescopicCrownsThenSurface,
    // Merge Elements: surface, elements, every "RetentionOffset", then every "GapNoGo".
    kMergeInputs,
    // Separate Elements: the "FinalConstruction" element.
    kFinalConstruction,
};

// Builds the input list at the moment the command runs. Parts that are not found are left out
// without a gap, so a position in the list does not prove what an object is: with no model and two
// elements, kSurfaceThenElements yields just the two elements.
std::vector<CQNLObject*> ToolObjects(const CQNLDoc& doc, Objects kind)
{
    std::vector<CQNLObject*> objects;
    // The gingiva model is preferred, so "surface" means "GingivaModel" when there is one and
    // "FixedModel" otherwise.
    CQNLObject* surface = doc.FindModelObject(true);
    auto addSurface = [&] {
        if (surface)
            objects.push_back(surface);
    };
    auto append = [&](const std::vector<CQNLObject*>& more) { objects.insert(objects.end(), more.begin(), more.end()); };
    switch (kind) {
    case Objects::kNone: break;
    case Objects::kSurface: addSurface(); break;
    case Objects::kSurfaceThenElements:
        addSurface();
        // The whole group goes in, including a "FinalConstruction" element if it is unlocked.
        append(QnlGroupObjects(doc, kCastConst));
        break;
    case Objects::kElementsThenSurface:
        append(QnlGroupObjects(doc, kCastConst));
        addSurface();
        break;
    case Objects::kTelescopicCrownsThenSurface:
        append(QnlNamedObjects(doc, "Telescopic Crown", kCastConst));
        addSurface();
        break;
    case Objects::kMergeInputs:
        addSurface();
        append(QnlGroupObjects(doc, kCastConst));
        // These two names are searched in all groups, unlike the elements above.
        append(QnlNamedObjects(doc, "RetentionOffset"));
        append(QnlNamedObjects(doc, "GapNoGo"));
        break;
    case Objects::kFinalConstruction:
        // The list stays empty when there is no merged casting, and the caller tests for that
        // before it opens the tool.
        if (CQNLObject* final = doc.m_Objects.FindByNameAndGroup("FinalConstruction", kCastConst))
            objects.push_back(final);
        break;
    }
    return objects;
}

using Update = std::function<void(CQNLDoc&, CQNLCmdUI&)>;

// A command that opens a tool at once.
struct ToolCommand {
    // Menu command id, which is also the key of the command's rule in toolUpdates.
    unsigned id;
    const char* text;
    EQnlTool tool;
    // Lets one tool serve several commands: kBlockOut runs as Block Out with 0, manually with 1,
    // for undercuts with 2 and to finalize the model with 3.
    int mode;
    Objects objects;
    // The tool is a service that changes the document: the views redraw after it.
    bool redraw;
};

// Each row needs a rule under the same id in toolUpdates, because registration fetches it with
// at(), which throws for a missing key. The table must keep static lifetime, since the registered
// handlers hold references to its rows.
const ToolCommand kToolCommands[] = {
    {33668, "Improve Working Model", EQnlTool::kImproveModel, 0, Objects::kNone, false},
    {33616, "Insertion Direction", EQnlTool::kInsertionDirection, 0, Objects::kNone, false},
    {33617, "Block Out", EQnlTool::kBlockOut, 0, Objects::kNone, false},
    {33618, "Block Out Manual", EQnlTool::kBlockOut, 1, Objects::kNone, false},
    {33619, "Expose Undercuts", EQnlTool::kBlockOut, 2, Objects::kNone, false},
    {33620, "Finalize Model", EQnlTool::kBlockOut, 3, Objects::kNone, false},
    {33628, "Retention Area", EQnlTool::kCurveDefinition, 3, Objects::kSurface, false},
    {33664, "Retention Area (Lower Jaw)", EQnlTool::kCurveDefinition, 9, Objects::kSurface, false},
    {33630, "Upper Base", EQnlTool::kCurveDefinition, 4, Objects::kSurface, false},
    {33634, "Occlusal Rest", EQnlTool::kCurveDefinition, 8, Objects::kSurface, false},
    {33631, "Clasp", EQnlTool::kClasp, 0, Objects::kSurface, false},
    {33632, "Lower Base", EQnlTool::kClasp, 1, Objects::kSurface, false},
    {33633, "Connector", EQnlTool::kClasp, 2, Objects::kSurface, false},
    {33636, "Finish Line", EQnlTool::kFinishLine, 0, Objects::kSurface, false},
    {33640, "Retention", EQnlTool::kRetention, 0, Objects::kSurfaceThenElements, false},
    {33641, "Library Tooth", EQnlTool::kLibraryTooth, 0, Objects::kSurfaceThenElements, false},
    {33708, "Import Geometry", EQnlTool::kImportGeometry, 0, Objects::kSurfaceThenElements, false},
    {33692, "Connector (Crowns)", EQnlTool::kConnectorCrowns, 0, Objects::kTelescopicCrownsThenSurface, false},
    {33654, "Stabilizer", EQnlTool::kStabilizer, 0, Objects::kElementsThenSurface, false},
    {33712, "Automated Construction", EQnlTool::kAutomatedConstruction, 0, Objects::kSurface, false},
    {33713, "Marking Colors", EQnlTool::kMarkingColors, 0, Objects::kNone, false},
    {33642, "Merge Elements", EQnlTool::kMergeElements, 0, Objects::kMergeInputs, false},
    {33681, "Anatomic Crown", EQnlTool::kAnatomicCrown, 1, Objects::kNone, true},
    {33684, "Anatomic Crown II", EQnlTool::kAnatomicCrown, 0, Objects::kNone, true},
    {33682, "Anatomic Freeforming", EQnlTool::kAnatomicFreeforming, 0, Objects::kNone, false},
    {33683, "Anatomic Reduction", EQnlTool::kAnatomicReduction, 0, Objects::kNone, false},
    {33690, "Anatomic Reduction II", EQnlTool::kAnatomicReduction2, 0, Objects::kNone, true},
};

void RunToolCommand(CQNLDoc& doc, const ToolCommand& c)
{
    // The redraw happens only if Open reports success and the row asks for it. Hint 1 redraws
    // without moving the camera.
    if (CQNLToolEntryPoints::Get().Open(doc, {c.tool, c.text, c.mode, ToolObjects(doc, c.objects)}) && c.redraw)
        doc.UpdateAllViews(1);
}

// The finishing commands that let the user pick construction elements; the dispatcher's row of
// the id opens the tool on the choice.
struct ElementPick {
    // The id is used twice: as the menu command that starts the pick and as the pending command
    // whose dispatcher row receives the choice.
    unsigned id;
    const char* text;
    // String table id of the prompt shown in the selection dialog.
    int title;
    // Becomes the dialog mode: 0 when several elements may be chosen, 1 for a single one.
    bool several;
    EQnlTool tool;
};

const ElementPick kElementPicks[] = {
    {33665, "Remove Penetration", 292, true, EQnlTool::kRemovePenetration},
    {33685, "Insert Cut", 362, false, EQnlTool::kInsertCut},
    {33699, "Partial Reduction", 362, false, EQnlTool::kPartialReduction},
    {33686, "Retention Beads", 363, false, EQnlTool::kRetentionBeads},
    {33648, "Finalize Casting", 293, false, EQnlTool::kFinalizeCasting},
    {33691, "Edit Contact Points", 369, false, EQnlTool::kEditContactPoints},
};

bool HasElements(const CQNLDoc& doc, size_t atLeast = 1)
{
    // The group look-up returns unlocked objects only, so a document whose elements are all locked
    // counts as having none.
    return QnlGroupObjects(doc, kCastConst).size() >= atLeast;
}

// An element Edit Element can reopen: it has a construction record and is not the merged casting.
bool IsEditableElement(const CQNLObject* o)
{
    // Same test as the filter in SetupCommandByGroupElements. Keep the two alike, or Edit Element
    // could be enabled with nothing to offer.
    return o->m_ConstructionRecord.m_nElementType != -1 && o->GetName() != "FinalConstruction";
}

// The target of Telescopic Crown and Import Crown: the visible primary crown when the model is
// hidden; the model when it is shown opaque; with a transparent model the model unless a
// primary crown is shown. Null when neither the model nor a primary crown is visible.
CQNLObject* CrownTarget(const CQNLDoc& doc)
{
    CQNLObject* model = doc.m_Objects.FindByName("FixedModel", 0);
    CQNLObject* crown = nullptr;
    // The first visible crown in list order wins; later ones are not considered.
    for (CQNLObject* c : QnlGroupObjects(doc, "ConeSegmented"))
        if (c->IsVisible() == 1) {
            crown = c;
            break;
        }
    const bool modelShown = model && model->IsVisible() == 1;
    // The crown may be null here, and the callers take that as having no target.
    if (!modelShown)
        return crown;
    if (model->GetDisplayMode() != CQNLObject::kTransparent || !crown)
        return model;
    return crown;
}

} // namespace

CQNLObject* CQNLDoc::FindModelObject(bool preferGingiva) const
{
    // Falls back to "FixedModel" when there is no gingiva model. The result is null if neither is
    // found.
    if (preferGingiva)
        if (CQNLObject* gingiva = m_Objects.FindByName("GingivaModel", 0))
            return gingiva;
    return m_Objects.FindByName("FixedModel", 0);
}

void CQNLDoc::OnUpdateConstructionCommands(CQNLCmdUI& cmdUI)
{
    // The rule asks for "FixedModel" itself. A gingiva model alone does not enable these commands,
    // although the tools receive the gingiva in preference when both exist.
    cmdUI.Enable(QnlNoTool(*this) && QnlHasObject(*this, "FixedModel"));
}

void CQNLDoc::OnUpdateLibraryCommands(CQNLCmdUI& cmdUI)
{
    // Elements alone are enough here, so a library tool can be opened with a list that holds no
    // surface.
    cmdUI.Enable(QnlNoTool(*this) && (QnlHasObject(*this, "FixedModel") || HasElements(*this)));
}

void CQNLDoc::OnUpdateFinishingCommands(CQNLCmdUI& cmdUI)
{
    cmdUI.Enable(QnlNoTool(*this) && HasElements(*this));
}

void CQNLDoc::OnUpdateAnatomicTools(CQNLCmdUI& cmdUI)
{
    // All four objects are needed; a single missing one disables both commands that share this
    // rule.
    cmdUI.Enable(QnlNoTool(*this) && QnlHasAllObjects(*this, {"Anatomic Crown", "InnerCrown", "MinWallThickness", "WTPL"}));
}

void CQNLDoc::OnOcclusionPlot()
{
    CQNLApp* app = QnlGetApp();
    // Without an application object the state counts as 0, so the command opens the tool.
    const int state = app ? app->m_nOcclusionPlot : 0;
    CQNLInteractionElement* element = QnlActiveElement();
    // The same command opens, closes or switches, depending on the state: 0 opens the plot, 1
    // closes it, 2 and 3 toggle the antagonist. The state is only read here. In a non-zero state
    // without an active element nothing happens.
    if (state == 0)
        CQNLToolEntryPoints::Get().Open(*this, {EQnlTool::kOcclusionPlot, "Occlusion Plot"});
    else if (state == 1 && element)
        element->CloseTool();
    else if ((state == 2 || state == 3) && element)
        element->ToggleAntagonist();
}

void CQNLDoc::OnMaterialThickness()
{
    const CQNLApp* app = QnlGetApp();
    if (app && app->m_nMaterialThickness != 0) {
        if (CQNLInteractionElement* element = QnlActiveElement())
            element->CloseTool();
        // Leaves even if there was no element to close, so a non-zero state never leads to a
        // second opening.
        return;
    }
    CQNLToolEntryPoints::Get().Open(*this, {EQnlTool::kMaterialThickness, "Material Thickness"});
}

void CQNLDoc::OnTelescopicCrown()
{
    // The target has to be settled before the loop below, because CrownTarget decides by
    // visibility and the loop changes it.
    CQNLObject* target = CrownTarget(*this);
    if (!target)
        return;
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    // Tells the two kinds of target apart by identity: the option is 1 when the curve is drawn on
    // the model and 0 when it is drawn on a primary crown.
    const bool onModel = target == m_Objects.FindByName("FixedModel", 0);
    CQNLToolRequest request{EQnlTool::kCurveDefinition, "Telescopic Crown", 10, {target}};
    request.option = onModel ? 1 : 0;
    // Without the curve definition nothing is hidden: the user is told and the scene stays.
    if (!tools.IsAvailable(request.tool)) {
        tools.Open(*this, request);
        return;
    }
    // Walks the document's object list and hides all but the target, so the tool starts with the
    // target alone in the scene.
    for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
        if (o != target)
            o->SetVisible(0);
    // Hint 0 fits the camera to what is still visible, here the crown. This must follow the
    // hiding, or the fit would still include the other objects. With the model as target the
    // camera is left alone.
    if (!onModel)
        UpdateAllViews(0);
    tools.Open(*this, request);
}

void CQNLDoc::OnEditElement()
{
    // 33701 becomes the pending command. Once an element is chosen, the row of that number in
    // RegisterCastingToolRows opens the editor on it.
    SetupCommandByGroupElements(QnlLoadString(382), kCastConst, 33701, 1);
}

void CQNLDoc::OnAddControlPoints()
{
    if (CQNLApp* app = QnlGetApp())
        app->m_bAddControlPoints = app->m_bAddControlPoints == 1 ? 0 : 1;
}

static void RegisterCastingDocCommands(CQNLCommandRows& map)
{
    using Doc = CQNLDoc;
    using UI = CQNLCmdUI;
    // The member functions are wrapped so that the document becomes the first argument, which
    // gives them the same type as the lambdas below.
    const Update construction = &Doc::OnUpdateConstructionCommands;
    const Update library = &Doc::OnUpdateLibraryCommands;
    const Update finishing = &Doc::OnUpdateFinishingCommands;
    // Enabled when no tool is open and the rule holds.
    auto when = [](std::function<bool(const Doc&)> rule) {
        // The rule is captured by value because the returned handler outlives this call. The tool
        // test comes first, so the rule is not evaluated while a tool is open.
        return Update([rule](Doc& doc, UI& ui) { ui.Enable(QnlNoTool(doc) && rule(doc)); });
    };
    // Only the pointer is captured, so the name must be a string literal or live equally long.
    auto has = [](const char* name) { return [name](const Doc& doc) { return QnlHasObject(doc, name); }; };
    auto hasAll = [](std::vector<std::string> names) {
        return [names](const Doc& doc) { return QnlHasAllObjects(doc, names); };
    };

    // With no tool open, the preparation commands follow the objects present. "WorkModel" and
    // "InsertionDir" allow 33616 and 33617 but no longer 33668. Adding "BlockedModel" turns 33616
    // off and 33618, 33619 and 33620 on. Adding "FixedModel" turns 33617 and 33618 off, while
    // 33619 and 33620 stay usable.
    const std::map<unsigned, Update> toolUpdates = {
        {33668, when([](const Doc& d) {
             return QnlHasObject(d, "WorkModel") && !QnlHasObject(d, "BlockedModel") && !QnlHasObject(d, "FixedModel") &&
                    !QnlHasObject(d, "InsertionDir");
         })},
        {33616, when([](const Doc& d) {
             return QnlHasObject(d, "WorkModel") && !QnlHasObject(d, "BlockedModel") && !QnlHasObject(d, "FixedModel");
         })},
        {33617, when([](const Doc& d) {
             return QnlHasAllObjects(d, {"WorkModel", "InsertionDir"}) && !QnlHasObject(d, "FixedModel");
         })},
        {33618, when([](const Doc& d) { return QnlHasObject(d, "BlockedModel") && !QnlHasObject(d, "FixedModel"); })},
        {33619, when(hasAll({"BlockedModel", "WorkModel"}))},
        {33620, when(has("BlockedModel"))},
        {33628, construction}, {33664, construction}, {33630, construction}, {33634, construction},
        {33631, construction}, {33632, construction}, {33633, construction}, {33636, construction},
        {33640, library}, {33641, library}, {33708, library},
        {33692, when([](const Doc& d) {
             // One telescopic crown is not enough: the command needs two unlocked ones in the
             // construction group.
             return QnlHasObject(d, "FixedModel") && QnlNamedObjects(d, "Telescopic Crown", kCastConst).size() >= 2;
         })},
        {33654, when([](const Doc& d) { return QnlHasObject(d, "FixedModel") && HasElements(d); })},
        {33712, [](Doc& d, UI& ui) {
             const CQNLObject* model = d.m_Objects.FindByName("FixedModel", 0);
             // The null test must stand before the colour test, which reads through the pointer.
             ui.Enable(QnlNoTool(d) && model && model->m_bVertexColors && !HasElements(d));
             if (ui.enabled)
                 return;
             // The first unmet condition in this order supplies the tip, so a missing model is
             // named before missing colours. If an open tool is the only obstacle, no tip is set.
             if (!model)
                 ui.disabledTip = "Automated Construction needs the model \"FixedModel\" (Finalize Model makes it).";
             else if (!model->m_bVertexColors)
                 ui.disabledTip = "Automated Construction needs a model with colours: \"FixedModel\" has no vertex "
                                  "colours, so it carries no colour markings.";
             else if (HasElements(d))
                 ui.disabledTip = "Automated Construction builds on a model without construction elements.";
         }},
        {33713, [](Doc& d, UI& ui) { QnlEnableWhenNoTool(d, ui); }},
        {33642, finishing},
        {33681, when(hasAll({"LibCrownCap", "InnerCrown", "MinWallThickness", "WTPL"}))},
        {33684, when(hasAll({"LibCrown", "InnerCrown", "MinWallThickness", "WTPL"}))},
        {33682, &Doc::OnUpdateAnatomicTools},
        {33683, &Doc::OnUpdateAnatomicTools},
        {33690, when(hasAll({"RedCrown", "InnerCrown", "MinWallThickness", "Area"}))},
    };
    // Captures a reference to the table row, not to a copy that would end with the loop.
    for (const ToolCommand& c : kToolCommands)
        map.RegisterMenuCommand(c.id, {[&c](Doc& doc) { RunToolCommand(doc, c); }, toolUpdates.at(c.id)});

    for (const ElementPick& p : kElementPicks)
        map.RegisterMenuCommand(p.id, {[&p](Doc& doc) {
                                // The group is offered unfiltered, so the merged casting can be
                                // chosen as well. A lone element may be taken without a dialog, as
                                // StartSelection decides.
                                doc.SetupCommandByGroup(QnlLoadString(p.title), kCastConst, static_cast<int>(p.id),
                                                        p.several ? 0 : 1);
                            },
                            p.id == 33665 ? when([](const Doc& d) { return QnlHasObject(d, "Antagonist") && HasElements(d); })
                                          : finishing});

    map.RegisterMenuCommand(33700, {[](Doc& doc) {
                             const std::vector<CQNLObject*> final = ToolObjects(doc, Objects::kFinalConstruction);
                             if (!final.empty())
                                 CQNLToolEntryPoints::Get().Open(doc, {EQnlTool::kSeparateElements, "Separate Elements", 0, final});
                         },
                         when([](const Doc& d) {
                             const CQNLObject* final = d.m_Objects.FindByNameAndGroup("FinalConstruction", kCastConst);
                             // A merged casting whose attribute list is empty leaves the command
                             // disabled.
                             return final && !final->m_Attributes.empty();
                         })});
    map.RegisterMenuCommand(33672, {&Doc::OnTelescopicCrown, construction});
    map.RegisterMenuCommand(33709, {[](Doc& doc) {
                             // The rule only checks that "FixedModel" exists, not that it is
                             // visible. With the model and all primary crowns hidden there is no
                             // target, and the command does nothing.
                             if (CQNLObject* target = CrownTarget(doc))
                                 doc.ImportCrown(target);
                         },
                         construction});
    map.RegisterMenuCommand(33701, {&Doc::OnEditElement, when([](const Doc& d) {
                             // One editable element is enough; a group that holds only the merged
                             // casting leaves the command disabled.
                             for (const CQNLObject* o : QnlGroupObjects(d, kCastConst))
                                 if (IsEditableElement(o))
                                     return true;
                             return false;
                         })});
    map.RegisterMenuCommand(33626, {&Doc::OnOcclusionPlot, [](Doc& doc, UI& ui) {
                             const CQNLApp* app = QnlGetApp();
                             const int state = app ? app->m_nOcclusionPlot : 0;
                             const bool scene = QnlHasObject(doc, "WorkModel") || QnlHasObject(doc, "BlockedModel") ||
                                                QnlHasObject(doc, "FixedModel") || HasElements(doc);
                             // A non-zero state keeps the command usable while its own tool is
                             // open, so that it can be chosen again to close or switch. With
                             // another tool open and state 0 it is disabled.
                             ui.Enable((QnlNoTool(doc) || state != 0) && QnlHasObject(doc, "Antagonist") && scene);
                             ui.SetCheck(state == 1 || state == 3 ? 1 : 0);
                         }});
    map.RegisterMenuCommand(33662, {&Doc::OnMaterialThickness, [](Doc& doc, UI& ui) {
                             const CQNLApp* app = QnlGetApp();
                             const int state = app ? app->m_nMaterialThickness : 0;
                             // Reads as "no tool is open, or the open one is this display". State
                             // 1 with a tool open stays enabled so the tool can be closed; state 0
                             // with a tool open does not.
                             ui.Enable(!(!QnlNoTool(doc) && state == 0) && HasElements(doc));
                             ui.SetCheck(state == 1 ? 1 : 0);
                         }});
    // This handler sets only the check mark and does not touch the enabled state.
    map.RegisterMenuCommand(33660, {&Doc::OnAddControlPoints, [](Doc&, UI& ui) {
                             const CQNLApp* app = QnlGetApp();
                             ui.SetCheck(app && app->m_bAddControlPoints == 1 ? 1 : 0);
                         }});
}

static void RegisterCastingToolRows(CQNLCommandRows& rows)
{
    // The element picks: the tool works on the chosen elements and redraws itself.
    // Finalize Casting and Edit Contact Points also get the model they work against (the
    // gingiva when there is one), after the element.
    for (const ElementPick& p : kElementPicks)
        rows.Register(static_cast<int>(p.id), [&p](CQNLDoc& doc) {
            // Works on a copy, so shortening the list and adding the model leave the stored
            // selection as it was.
            std::vector<CQNLObject*> objects = doc.m_Selection1;
            if (p.id == 33648 || p.id == 33691) {
                // Cuts the choice to one element so that the model lands in second place. min()
                // keeps resize from growing an empty list with null pointers: three become one,
                // none stays none.
                objects.resize(std::min<size_t>(objects.size(), 1));
                // The model is added only behind an element; otherwise it would stand where the
                // tool expects the element.
                if (CQNLObject* model = doc.FindModelObject(true); model && !objects.empty())
                    objects.push_back(model);
            }
            CQNLToolEntryPoints::Get().Open(doc, {p.tool, p.text, 0, objects});
            return false;
        });
    // Edit Element: the tool that built the chosen element, by the element's type code.
    rows.Register(33701, [](CQNLDoc& doc) {
        // front() on an empty selection would be undefined, so the row ends here.
        if (doc.m_Selection1.empty())
            return false;
        CQNLObject* element = doc.m_Selection1.front();
        // The type code travels as the request's mode.
        CQNLToolEntryPoints::Get().Open(
            doc, {EQnlTool::kEditElement, "Edit Element", element->m_ConstructionRecord.m_nElementType, {element}});
        return false;
    });
}

// These two objects are the only references to the registration functions, which are local to this
// source. Removing one would leave its commands or rows unregistered. C++ does not fix the order
// in which static objects of different sources are built, so registration must not count on
// another source's entries being present.
static const CQNLCommandSource kCastingDocCommands(RegisterCastingDocCommands);
static const CQNLCommandSource kCastingToolRows(RegisterCastingToolRows);
