// The document commands of the mesh Booleans: "Intersection" (33339), "Union" (33436),
// "Difference" (33437), "Intersection curves" (33438) and "Get Polygons Of Triangle" (33345),
// with their dispatcher rows. Each asks for its second input after the first.

#include <cstdio>
#include <string>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/view/CQNLViewFrame.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "meshops/intersection/CQNLBoole.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Turns two staged selections into one call of the mesh operations and files what comes back as
// document objects. The three Booleans share one body and differ only in an operation number,
// which picks both their texts and the operation that Run performs; the two curve commands have
// bodies of their own. Each body checks its selections and asks any question before it makes its
// CQNLToolboxCommand, so a user who backs out leaves no step behind. Where the inputs are to go,
// they are moved to undo only after the results are added.
struct BooleanTexts {
    const char* caption;
    const char* step;
    const char* status;
    const char* error;
    const char* group;
    bool emptyResetsTitle;
};

// The operation counts from 1 and the table from 0, so 3 reads texts[2], the Difference row. The
// order of the rows is therefore fixed by the numbers the three wrappers pass, and only 1 to 3 are
// valid.
const BooleanTexts& TextsOf(int operation)
{
    static const BooleanTexts texts[] = {
        {"Union", "Unite meshes", "Uniting...", "Union failed!", "Union", true},
        {"Intersection", "Intersect meshes", "Intersecting...", "Intersection failed!", "Intersect", false},
        {"Difference", "Subtracting meshes", "Subtracting...", "Difference failed!", "Diff", true},
    };
    return texts[operation - 1];
}

// The first mesh of a stage selection, or null (refused with a message).
CObjTriMesh* FirstMesh(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    // Further meshes in the selection are ignored without a message.
    return meshes.empty() ? nullptr : meshes.front();
}

// The format must hold exactly one conversion, for an int. Text beyond 63 characters is cut by
// snprintf.
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void CQNLBoole::BooleanCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second,
                               int operation)
{
    const BooleanTexts& texts = TextsOf(operation);
    CObjTriMesh* a = FirstMesh(first);
    // The second selection is looked at only when the first gave a mesh, so two bad selections
    // bring one message instead of two.
    CObjTriMesh* b = a ? FirstMesh(second) : nullptr;
    if (!m_pDoc || !a || !b)
        return;
    // A negative answer ends the command before anything is made; 0 moves both inputs to undo at
    // the end, and a positive one leaves them in place.
    const int keep = CQNLToolboxCommand::AskKeepOldData(texts.caption);
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, texts.step);
    CQNLToolboxCommand::ShowStatus(texts.status);
    auto* result = new CObjTriMesh;
    // Any non-zero code is a failure. The return below also skips the move to undo, so both inputs
    // stay in the document.
    if (Run(a, b, operation, result) != 0) {
        // The status text stays with the failure.
        CQNLToolboxCommand::Fail(result, texts.error);
        return;
    }
    // An empty result is not an error: two meshes that do not touch have an empty intersection. No
    // object is added then, but the inputs still follow the user's choice below.
    if (result->GetNumPoints() > 0) {
        // The keep argument is a fixed 1 because this call knows only the first mesh; both inputs
        // are dealt with together further down.
        command.AddResult(a, result, 1, texts.group, true);
    } else {
        delete result;
        if (texts.emptyResetsTitle)
            QnlSetMainWindowTitle("untitled - Quarnel");
    }
    if (!keep) {
        command.MoveToUndo(b);
        command.MoveToUndo(a);
    }
    CQNLToolboxCommand::ShowStatus("Ready");
}

void CQNLBoole::UnionCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second)
{
    BooleanCommand(first, second, 1);
}

void CQNLBoole::IntersectionCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second)
{
    BooleanCommand(first, second, 2);
}

void CQNLBoole::DifferenceCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second)
{
    BooleanCommand(first, second, 3);
}

// Asks no question about old data, as the two meshes stay in the document whatever comes out.
void CQNLBoole::IntersectionCurvesCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second)
{
    CObjTriMesh* a = FirstMesh(first);
    CObjTriMesh* b = a ? FirstMesh(second) : nullptr;
    if (!m_pDoc || !a || !b)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Intersection curves");
    CQNLToolboxCommand::ShowStatus("Calculating intersection curves...");
    std::vector<CObjPtCloud> curves;
    const int rc = IntersectionCurves(a, b, curves);
    // Set before the code is tested, so success and failure both end with this text, unlike in the
    // Booleans.
    CQNLToolboxCommand::ShowStatus("Ready");
    if (rc != 0) {
        AfxMessageBox("Calculating intersection curves failed!", MB_OK | MB_ICONWARNING);
        return;
    }
    // Two more than the application's default size, so a default of 3 gives 5; without an
    // application object the size is 2.
    const int pointSize = (m_pApp ? m_pApp->m_nDefaultPtSize : 0) + 2;
    for (size_t i = 0; i < curves.size(); ++i) {
        // The curves live in a local vector that ends with this function, so the document gets a
        // heap copy of each.
        auto* curve = new CObjPtCloud(curves[i]);
        command.AddResult(a, curve, 1, Format("Curve %d", static_cast<int>(i) + 1), false);
        curve->SetColorIndex(curve->GetId());
        curve->SetDisplayMode(5);
        curve->SetColor(255);
        curve->SetPointSize(static_cast<float>(pointSize));
        curve->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D;
    }
}

// Takes one mesh but all accepted curves of the second stage, and stops before the question if
// either is missing.
void CQNLBoole::TrianglePolygonsCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second)
{
    CObjTriMesh* mesh = FirstMesh(first);
    if (!m_pDoc || !mesh)
        return;
    const std::vector<CObjPtCloud*> curves = toolbox::AcceptSelection<CObjPtCloud>(second, toolbox::kNoPolyline);
    if (curves.empty())
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Get Polygons Of Triangle");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Get Polygons Of Triangle");
    CQNLToolboxCommand::ShowStatus("Polygons of Triangle...");
    std::vector<CObjPtCloud*> polygons;
    if (TrianglePolygons(mesh, curves, polygons) != 0) {
        AfxMessageBox("Get Polygons Of Triangle failed!", MB_OK | MB_ICONWARNING);
        return;
    }
    // These polygons arrive as heap objects and go to the document as they are, without the copy
    // that the intersection curves need.
    for (size_t i = 0; i < polygons.size(); ++i) {
        CObjPtCloud* polygon = polygons[i];
        command.AddResult(mesh, polygon, 1, mesh->GetGroupName(), false);
        // Numbered from 0, so the first is "Polygon 0", while the intersection curves start at
        // "Curve 1".
        polygon->SetName(Format("Polygon %d", static_cast<int>(i)));
        polygon->SetDisplayMode(5);
        polygon->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        polygon->SetColorIndex(polygon->GetId());
        polygon->SetPointSize(3.0f);
    }
    // The curves were inputs as well, so they leave together with the mesh.
    if (!keep) {
        command.MoveToUndo(mesh);
        for (CObjPtCloud* curve : curves)
            command.MoveToUndo(curve);
    }
    CQNLToolboxCommand::ShowStatus("Ready");
}

static void RegisterBooleCommandRows(CQNLCommandRows& rows)
{
    using Command = void (CQNLBoole::*)(const std::vector<CQNLObject*>&, const std::vector<CQNLObject*>&);
    struct Row {
        int id;
        const char* name;
        Command run;
        const char* prompt;
        int type;
        int mode; // 1 single selection, 0 several
    };
    // Each asks for its second input without offering the first; the Booleans take the first
    // mesh of each selection.
    const Row table[] = {
        {33339, "CQNLBoole::IntersectionCommand", &CQNLBoole::IntersectionCommand, "Select Mesh2", CQNLObject::kTriMesh, 1},
        {33436, "CQNLBoole::UnionCommand", &CQNLBoole::UnionCommand, "Select Mesh2", CQNLObject::kTriMesh, 1},
        {33437, "CQNLBoole::DifferenceCommand", &CQNLBoole::DifferenceCommand, "Select Mesh2", CQNLObject::kTriMesh, 1},
        {33438, "CQNLBoole::IntersectionCurvesCommand", &CQNLBoole::IntersectionCurvesCommand, "Select Mesh2",
         CQNLObject::kTriMesh, 1},
        {33345, "CQNLBoole::TrianglePolygonsCommand", &CQNLBoole::TrianglePolygonsCommand, "Select Curves",
         CQNLObject::kPtCloud, 0},
    };
    // The polygon row has the type kPtCloud, so it skips the assignment of stage1Types and keeps
    // what QnlStagedRow set.
    for (const Row& row : table) {
        CQNLCommandRowData data = QnlStagedRow({{row.prompt, {row.type}, row.mode, EQnlStageExclusion::kStage1}},
                                               QnlRowCall(row.name, {EQnlRowArg::kStage1, EQnlRowArg::kStage2}, row.run));
        // The Booleans (a second mesh) are offered on meshes.
        if (row.type == CQNLObject::kTriMesh)
            data.stage1Types = {CQNLObject::kTriMesh};
        rows.Register(row.id, std::move(data));
    }
}

// Hands the function over when this object is constructed; nothing else in these lines calls it.
static const CQNLCommandSource kBooleCommandRows(RegisterBooleCommandRows);
