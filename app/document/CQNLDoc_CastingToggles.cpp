// The visibility commands of the casting workflow: the three-step cycles of construction
// elements, gingiva mask, minimum thickness and wax-up, the model and primary-crown toggles, the
// telescopic-crown cycle, Highlight Construction and Toggle Show/Hide.
#include "app/document/CQNLDoc.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLCommandTarget.h"

namespace {

// Repeated use of one command walks objects through a fixed cycle of visibility and display mode.
// The cycles keep no counter: each handler reads the next step from the current state of the
// objects, so another command that changes visibility also moves the cycle. Highlighting
// additionally keeps the replaced colour in m_nHighlightSavedColor. The handlers redraw after
// their changes, and the registration at the end ties them to command ids and enable conditions.
constexpr int kHighlightColor = 0x434396;

// False for a hidden object and for a visible transparent one, so callers test IsVisible() as well
// to tell the two apart.
bool IsShownOpaque(const CQNLObject* o)
{
    return o->IsVisible() == 1 && o->GetDisplayMode() != CQNLObject::kTransparent;
}

void SetShown(CQNLObject* o, int visible, int displayMode)
{
    o->SetVisible(visible);
    o->SetDisplayMode(displayMode);
}

// One set steps shown -> hidden -> transparent -> shown; the first object decides for all.
void CycleVisibility(CQNLDoc& doc, const std::vector<CQNLObject*>& objects)
{
    if (objects.empty())
        return;
    // The next state is settled before the loop, since the loop changes the first object too. If
    // the first is hidden and the second opaque, both end up visible and transparent.
    const CQNLObject* first = objects.front();
    int visible = 1, mode = CQNLObject::kGouraud;
    if (IsShownOpaque(first))
        visible = 0;
    else if (first->IsVisible() == 0)
        mode = CQNLObject::kTransparent;
    for (CQNLObject* o : objects)
        SetShown(o, visible, mode);
    doc.UpdateAllViews(1);
}

// Index of the first visible object, -1 when none is.
int FirstVisible(const std::vector<CQNLObject*>& objects)
{
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->IsVisible() == 1)
            return static_cast<int>(i);
    return -1;
}

// Shows only the object at index (all of them with -1 ... none with -2).
void ShowOnly(const std::vector<CQNLObject*>& objects, int index)
{
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i]->SetVisible(index == -1 || static_cast<int>(i) == index ? 1 : 0);
}

std::vector<CQNLObject*> ConstructionSet(const CQNLDoc& doc)
{
    // Elements come before offsets, so in CycleVisibility an element decides the step and the
    // offsets follow; an offset decides only when the group is empty.
    std::vector<CQNLObject*> objects = QnlGroupObjects(doc, "CastConst");
    const std::vector<CQNLObject*> offsets = QnlNamedObjects(doc, "RetentionOffset");
    objects.insert(objects.end(), offsets.begin(), offsets.end());
    return objects;
}

std::vector<CQNLObject*> TelescopicCrowns(const CQNLDoc& doc)
{
    return QnlNamedObjects(doc, "Telescopic Crown", "CastConst");
}

} // namespace

void CQNLDoc::OnToggleShowHide()
{
    for (CQNLObject* o = m_Objects.GetFirst(); o; o = o->GetNext()) {
        // The offset takes the new state of "FixedModel" below. Flipping it here as well could
        // undo that, depending on the list order.
        if (o->GetName() == "RetentionOffset")
            continue;
        const int visible = o->IsVisible() == 1 ? 0 : 1;
        o->SetVisible(visible);
        if (o->GetName() == "FixedModel")
            SetRetentionOffsetVisible(visible);
    }
    UpdateAllViews(1);
}

void CQNLDoc::OnToggleModel()
{
    CQNLObject* model = m_Objects.FindByName("FixedModel", 0);
    if (!model)
        return;
    // Hiding the model takes the "ConeSegmented" crowns with it; the transparent and opaque steps
    // leave the crowns as they are.
    if (IsShownOpaque(model)) {
        SetShown(model, 0, CQNLObject::kGouraud);
        for (CQNLObject* crown : QnlGroupObjects(*this, "ConeSegmented"))
            SetShown(crown, 0, CQNLObject::kGouraud);
    } else if (model->IsVisible() == 0) {
        SetShown(model, 1, CQNLObject::kTransparent);
    } else {
        SetShown(model, 1, CQNLObject::kGouraud);
    }
    UpdateAllViews(1);
}

void CQNLDoc::OnTogglePrimaryCrowns()
{
    CQNLObject* model = m_Objects.FindByName("FixedModel", 0);
    const std::vector<CQNLObject*> crowns = QnlGroupObjects(*this, "ConeSegmented");
    if (!model || crowns.empty())
        return;
    const int n = static_cast<int>(crowns.size());
    const int a = FirstVisible(crowns);
    // With three crowns and the model showing, repeated calls give crown 0, crown 1, crown 2, then
    // the model again. Leaving the model goes through ShowOnly, which also hides crowns that were
    // visible beside it, so the walk begins with a single crown.
    if (model->IsVisible() == 1) {
        model->SetVisible(0);
        ShowOnly(crowns, 0);
    } else if (a == -1) {
        crowns[0]->SetVisible(1);
    } else if (a == n - 1) {
        model->SetVisible(1);
        crowns[a]->SetVisible(0);
    } else {
        crowns[a]->SetVisible(0);
        crowns[a + 1]->SetVisible(1);
    }
    UpdateAllViews(1);
}

void CQNLDoc::OnToggleTelescopicCrowns()
{
    const std::vector<CQNLObject*> crowns = TelescopicCrowns(*this);
    if (crowns.empty())
        return;
    const int n = static_cast<int>(crowns.size());
    const int a = FirstVisible(crowns);
    int shown = 0;
    for (const CQNLObject* c : crowns)
        shown += c->IsVisible() == 1 ? 1 : 0;
    // Three crowns go from none to all, then 0, 1 and 2 alone, then all again. The all-shown test
    // must precede the last-crown test: with one crown both hold, and the other order would never
    // hide it.
    if (a == -1)
        ShowOnly(crowns, -1);
    else if (shown == n)
        ShowOnly(crowns, n == 1 ? -2 : 0);
    else if (a == n - 1)
        ShowOnly(crowns, -1);
    else
        ShowOnly(crowns, a + 1);
    UpdateAllViews(1);
}

void CQNLDoc::OnHighlightConstruction()
{
    CQNLObject* element = m_Objects.FindByGroup("CastConstIP");
    if (!element)
        return;
    if (element->GetColor() == kHighlightColor) {
        element->SetColor(m_nHighlightSavedColor);
    } else {
        // The old colour must be saved before it is overwritten, as the other branch restores it
        // from this member.
        m_nHighlightSavedColor = element->GetColor();
        element->SetColor(kHighlightColor);
    }
    UpdateAllViews(1);
}

static void RegisterCastingToggleCommands(CQNLCommandRows& map)
{
    using Doc = CQNLDoc;
    using UI = CQNLCmdUI;
    // The cycles and their sets; each is enabled while its set is not empty (open tools allowed).
    struct Cycle {
        unsigned id;
        std::vector<CQNLObject*> (*set)(const Doc&);
    };
    // Static because the lambdas below keep references to these entries and run after this
    // function has returned.
    static const Cycle kCycles[] = {
        {33637, ConstructionSet},
        {33669, [](const Doc& d) { return QnlNamedObjects(d, "GingivaMask"); }},
        {33687, [](const Doc& d) { return QnlNamedObjects(d, "MinWallThicknessDone"); }},
        {33696, [](const Doc& d) { return QnlNamedObjects(d, "Wax-Up"); }},
    };
    for (const Cycle& c : kCycles)
        map.RegisterMenuCommand(c.id, {[&c](Doc& doc) { CycleVisibility(doc, c.set(doc)); },
                            [&c](Doc& doc, UI& ui) {
                                // Toggle Construction needs an element; the offset alone does not count.
                                ui.Enable(c.id == 33637 ? !QnlGroupObjects(doc, "CastConst").empty() : !c.set(doc).empty());
                            }});
    map.RegisterMenuCommand(33657, {&Doc::OnHighlightConstruction,
                         [](Doc& doc, UI& ui) { ui.Enable(!QnlGroupObjects(doc, "CastConstIP").empty()); }});
    map.RegisterMenuCommand(33674, {&Doc::OnToggleModel,
                         [](Doc& doc, UI& ui) { ui.Enable(QnlHasObject(doc, "FixedModel") && doc.m_bModelToggles); }});
    map.RegisterMenuCommand(33677, {&Doc::OnTogglePrimaryCrowns, [](Doc& doc, UI& ui) {
                             ui.Enable(!QnlGroupObjects(doc, "ConeSegmented").empty() && doc.m_bModelToggles);
                         }});
    map.RegisterMenuCommand(33693, {&Doc::OnToggleTelescopicCrowns,
                         [](Doc& doc, UI& ui) { ui.Enable(!TelescopicCrowns(doc).empty()); }});
    // EnableIfAnyOfTypes also requires that no tool is open, which the rows above do not ask for.
    map.RegisterMenuCommand(33069, {&Doc::OnToggleShowHide, [](Doc& doc, UI& ui) { doc.EnableIfAnyOfTypes(ui, {-1}); }});
}

static const CQNLCommandSource kCastingToggleCommands(RegisterCastingToggleCommands);
