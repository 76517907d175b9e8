// The document's own object and display commands outside the casting workflow: undo, import and
// workspaces, object information, Clear All, the grid, the mosaic display, the display modes of
// all objects and of meshes, and the commands that start the selection road (delete, show,
// hide, colours, point distances).
#include "app/document/CQNLDoc.h"

#include <algorithm>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLCommandTarget.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

namespace {

const std::vector<int> kAnyUnlocked = {-1};
const std::vector<int> kCloudsAndMeshes = {17, 1, 15, 2};
const std::vector<int> kMeshTypes = {15, 2};

enum Category { kClouds = 0, kMeshes = 1, kCurves = 2, kPrimitives = 3 };

std::vector<CQNLObject*> CategoryObjects(const CQNLDoc& doc, Category category)
{
    std::vector<CQNLObject*> objects;
    switch (category) {
    case kClouds: doc.CollectCloudObjects(objects); break;
    case kMeshes: doc.CollectMeshObjects(objects); break;
    case kCurves: doc.CollectCurveObjects(objects); break;
    case kPrimitives: doc.CollectPrimitiveObjects(objects); break;
    }
    return objects;
}

// A point list without normals cannot be drawn flat shaded (its class ignores the mode).
bool IsPointListWithoutNormals(const CQNLObject* o)
{
    if (o->GetType() != CQNLObject::kPtCloud)
        return false;
    const auto* cloud = dynamic_cast<const CObjPtCloud*>(o);
    return !cloud || !cloud->m_bHasNormals;
}

// One of the object display-mode commands (Objects > Display): the categories it sets with
// their modes, and the categories its update looks at with the mode each must have.
struct ObjectDisplayCommand {
    unsigned id;
    std::vector<std::pair<Category, int>> sets;
    std::vector<std::pair<Category, int>> checks;
    bool skipPointListsWithoutNormals;
};

const ObjectDisplayCommand kObjectDisplayCommands[] = {
    {33490, {{kClouds, 3}, {kMeshes, 3}}, {{kClouds, 3}, {kMeshes, 3}}, false},
    {33491, {{kMeshes, 4}, {kPrimitives, 13}}, {{kMeshes, 4}, {kPrimitives, 13}}, false},
    {33492, {{kClouds, 6}, {kMeshes, 6}, {kPrimitives, 6}}, {{kClouds, 6}, {kMeshes, 6}, {kPrimitives, 6}}, true},
    {33493, {{kMeshes, 12}}, {{kMeshes, 12}}, false},
    // Transparent sets primitives too, but its tick looks at the meshes only.
    {33494, {{kMeshes, 11}, {kPrimitives, 11}}, {{kMeshes, 11}}, false},
    {33495, {{kMeshes, 14}}, {{kMeshes, 14}}, false},
};

void RunObjectDisplayCommand(CQNLDoc& doc, const ObjectDisplayCommand& c)
{
    for (const auto& [category, mode] : c.sets)
        for (CQNLObject* o : CategoryObjects(doc, category))
            o->SetDisplayMode(mode);
    doc.UpdateAllViews(1);
}

// Enabled when the checked objects are not empty, ticked when all of them have their mode; the
// open tool does not matter.
void UpdateObjectDisplayCommand(const CQNLDoc& doc, const ObjectDisplayCommand& c, CQNLCmdUI& cmdUI)
{
    bool any = false, all = true;
    for (const auto& [category, mode] : c.checks)
        for (const CQNLObject* o : CategoryObjects(doc, category)) {
            if (c.skipPointListsWithoutNormals && IsPointListWithoutNormals(o))
                continue;
            any = true;
            all = all && o->GetDisplayMode() == mode;
        }
    cmdUI.Enable(any);
    cmdUI.SetCheck(any && all ? 1 : 0);
}

// The mesh display-mode commands (Objects > Draw Meshes): each offers the meshes not yet in
// its mode in the selection road.
struct MeshDisplayCommand {
    unsigned id;
    int mode;
    int prompt;
};

const MeshDisplayCommand kMeshDisplayCommands[] = {
    {33054, 6, 535}, {33055, 12, 536}, {33051, 4, 537}, {33050, 3, 538}, {33056, 11, 539}, {33215, 14, 541},
};

void UpdateMeshDisplayCommand(const CQNLDoc& doc, const MeshDisplayCommand& c, CQNLCmdUI& cmdUI)
{
    bool any = false;
    if (QnlNoTool(doc))
        for (const CQNLObject* o : CategoryObjects(doc, kMeshes))
            // Flat with wireframe counts only real meshes.
            if ((c.id != 33215 || o->GetType() == CQNLObject::kTriMesh) && o->GetDisplayMode() != c.mode)
                any = true;
    cmdUI.Enable(any);
}

// Show (visible 0) and Hide (visible 1): the unlocked objects of that visibility.
void UpdateVisibilityCommand(const CQNLDoc& doc, int visible, CQNLCmdUI& cmdUI)
{
    bool any = false;
    if (QnlNoTool(doc))
        for (const CQNLObject* o = doc.m_Objects.GetFirst(); o && !any; o = o->GetNext())
            any = o->m_nEditLock == 0 && o->IsVisible() == visible;
    cmdUI.Enable(any);
}

// Candidates by type list (and for Show and Hide by visibility), then the common steps.
void StartTypeListCommand(CQNLDoc& doc, const std::vector<int>& types, int prompt, unsigned id, int mode)
{
    std::vector<CQNLObject*> candidates;
    doc.CollectByTypeList(types, candidates);
    doc.StartSelection(QnlLoadString(prompt), candidates, static_cast<int>(id), 1, mode);
}

void StartVisibilityCommand(CQNLDoc& doc, int visible, int prompt, unsigned id, int mode)
{
    std::vector<CQNLObject*> candidates;
    doc.CollectCandidatesByVisibility(kAnyUnlocked, candidates, visible);
    doc.StartSelection(QnlLoadString(prompt), candidates, static_cast<int>(id), 1, mode);
}

void OpenTool(CQNLDoc& doc, EQnlTool tool, const char* command, std::vector<CQNLObject*> objects = {})
{
    CQNLToolEntryPoints::Get().Open(doc, {tool, command, 0, std::move(objects)});
}

// A flag switched by its command: 1 becomes 0, anything else 1.
template <class T> void Flip(T& flag)
{
    flag = flag == 1 ? 0 : 1;
}

} // namespace

void CQNLDoc::EnableIfAnyOfTypes(CQNLCmdUI& cmdUI, const std::vector<int>& types) const
{
    std::vector<CQNLObject*> objects;
    if (QnlNoTool(*this))
        CollectByTypeList(types, objects);
    cmdUI.Enable(!objects.empty());
}

int CQNLDoc::CollectVisibleByTypes(const std::vector<int>& types, std::vector<CQNLObject*>& out) const
{
    for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext())
        for (int type : types)
            if (o->IsVisible() == 1 && (type == -1 || o->GetType() == type))
                out.push_back(o);
    return static_cast<int>(out.size());
}

void CQNLDoc::OnEditUndo()
{
    OnUndo();
    UpdateAllViews(1);
}

void CQNLDoc::OnUpdateEditUndo(CQNLCmdUI& cmdUI)
{
    if (!QnlNoTool(*this)) {
        cmdUI.Enable(false);
        return;
    }
    std::string text;
    cmdUI.Enable(OnUpdateUndo(text));
    cmdUI.SetText(text);
}

void CQNLDoc::OnClearAll()
{
    if (!AskSaveOrder())
        return;
    DeleteAllObjects();
    if (CQNLView* view = QnlActiveView()) {
        view->OnResetView();
        view->ClearAllMarkers();
    }
    const CQNLApp* app = QnlGetApp();
    std::fill(std::begin(m_nMosaic), std::end(m_nMosaic), app ? app->m_nMosaicOn : 0);
    UpdateAllViews(0);
}

static void RegisterFrameworkDocCommands(CQNLCommandRows& map)
{
    using Doc = CQNLDoc;
    using UI = CQNLCmdUI;
    auto whenNoTool = [](Doc& doc, UI& ui) { QnlEnableWhenNoTool(doc, ui); };
    auto anyOf = [](std::vector<int> types) {
        return [types](Doc& doc, UI& ui) { doc.EnableIfAnyOfTypes(ui, types); };
    };

    map.RegisterMenuCommand(57643, {&Doc::OnEditUndo, &Doc::OnUpdateEditUndo});
    map.RegisterMenuCommand(32870, {&Doc::OnImport, whenNoTool});
    map.RegisterMenuCommand(32809, {&Doc::OnOpenWorkspace, whenNoTool});
    map.RegisterMenuCommand(33181, {&Doc::OnAddWorkspace, whenNoTool});
    map.RegisterMenuCommand(32810, {&Doc::OnSaveWorkspace, whenNoTool});
    map.RegisterMenuCommand(32900, {&Doc::OnClearAll, anyOf(kAnyUnlocked)});
    map.RegisterMenuCommand(32825, {[](Doc& doc) {
                             // Every object, locked ones included, in list order.
                             std::vector<CQNLObject*> all;
                             for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
                                 all.push_back(o);
                             OpenTool(doc, EQnlTool::kObjectInfo, "Object Info", all);
                         },
                         anyOf(kAnyUnlocked)});
    map.RegisterMenuCommand(33479, {[](Doc& doc) {
                             if (CQNLApp* app = QnlGetApp())
                                 Flip(app->m_nGrid);
                             doc.UpdateAllViews(1);
                         },
                         [](Doc&, UI& ui) {
                             const CQNLApp* app = QnlGetApp();
                             ui.SetCheck(app && app->m_nGrid == 1 ? 1 : 0);
                         }});
    map.RegisterMenuCommand(32910, {[](Doc& doc) { OpenTool(doc, EQnlTool::kRectangularZoom, "Rectangular Zoom"); }, whenNoTool});
    map.RegisterMenuCommand(33049, {[](Doc& doc) {
                             Flip(doc.m_nMosaic[kMeshes]);
                             doc.ApplyMosaicFlags();
                             doc.UpdateAllViews(1);
                         },
                         [](Doc& doc, UI& ui) { ui.SetCheck(doc.m_nMosaic[kMeshes] == 1 ? 1 : 0); }});
    map.RegisterMenuCommand(33488, {[](Doc& doc) {
                             const bool anyOn = std::count(std::begin(doc.m_nMosaic), std::end(doc.m_nMosaic), 1) > 0;
                             std::fill(std::begin(doc.m_nMosaic), std::end(doc.m_nMosaic), anyOn ? 0 : 1);
                             doc.ApplyMosaicFlags();
                             doc.UpdateAllViews(1);
                         },
                         [](Doc& doc, UI& ui) {
                             ui.SetCheck(std::count(std::begin(doc.m_nMosaic), std::end(doc.m_nMosaic), 1) > 0 ? 1 : 0);
                         }});
    for (const ObjectDisplayCommand& c : kObjectDisplayCommands)
        map.RegisterMenuCommand(c.id, {[&c](Doc& doc) { RunObjectDisplayCommand(doc, c); },
                            [&c](Doc& doc, UI& ui) { UpdateObjectDisplayCommand(doc, c, ui); }});

    // Set Rotation Point: the visible clouds and meshes go to the view tool; no pending command.
    map.RegisterMenuCommand(32909, {[](Doc& doc) {
                             std::vector<CQNLObject*> candidates;
                             if (doc.CollectVisibleByTypes(kCloudsAndMeshes, candidates) > 0)
                                 OpenTool(doc, EQnlTool::kSetRotationPoint, "Set Rotation Point", candidates);
                         },
                         anyOf(kCloudsAndMeshes)});

    // Commands that start the selection road; the dispatcher's rows finish them.
    map.RegisterMenuCommand(32827, {[](Doc& doc) { doc.SetupCommandByGroup(QnlLoadString(267), "CastConst", 32827, 0); },
                         [](Doc& doc, UI& ui) {
                             ui.Enable(QnlNoTool(doc) && !QnlGroupObjects(doc, "CastConst").empty());
                         }});
    map.RegisterMenuCommand(32926, {[](Doc& doc) { StartTypeListCommand(doc, kCloudsAndMeshes, 531, 32926, 0); },
                         anyOf(kCloudsAndMeshes)});
    map.RegisterMenuCommand(33500, {[](Doc& doc) { StartTypeListCommand(doc, kCloudsAndMeshes, 532, 33500, 0); },
                         anyOf(kCloudsAndMeshes)});
    map.RegisterMenuCommand(33042, {[](Doc& doc) { StartVisibilityCommand(doc, 0, 533, 33042, 2); },
                         [](Doc& doc, UI& ui) { UpdateVisibilityCommand(doc, 0, ui); }});
    map.RegisterMenuCommand(33043, {[](Doc& doc) { StartVisibilityCommand(doc, 1, 534, 33043, 3); },
                         [](Doc& doc, UI& ui) { UpdateVisibilityCommand(doc, 1, ui); }});
    map.RegisterMenuCommand(33067, {[](Doc& doc) { StartTypeListCommand(doc, kAnyUnlocked, 540, 33067, 0); }, anyOf(kAnyUnlocked)});
    for (const MeshDisplayCommand& c : kMeshDisplayCommands)
        map.RegisterMenuCommand(c.id, {[&c](Doc& doc) {
                                doc.SetupCommandByTypes(QnlLoadString(c.prompt), kMeshTypes, static_cast<int>(c.id),
                                                        c.mode);
                            },
                            [&c](Doc& doc, UI& ui) { UpdateMeshDisplayCommand(doc, c, ui); }});
}

static void RegisterFrameworkToolRows(CQNLCommandRows& rows)
{
    // The distance tools work on the chosen objects; they update the views themselves.
    rows.Register(32926, QnlToolRow({"CEditDistanceMeasureDlg", {EQnlRowArg::kStage1},
                                     [](CQNLDoc& doc, const CQNLRowArgs& args) {
                                         OpenTool(doc, EQnlTool::kPointDistance3D, "Point Distance 3D", args.Objects(0));
                                     }}));
    rows.Register(33500, [](CQNLDoc& doc) {
        OpenTool(doc, EQnlTool::kPointDistance2D, "Point Distance 2D", doc.m_Selection1);
        return false;
    });
}

static const CQNLCommandSource kFrameworkDocCommands(RegisterFrameworkDocCommands);
static const CQNLCommandSource kFrameworkToolRows(RegisterFrameworkToolRows);
