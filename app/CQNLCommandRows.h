#pragma once
// The command dispatcher's table: one row per framework command id. A row runs the document's
// pending command for its current stage (an operation on the stage selections, a tool dialog,
// or a request for the next stage) and answers whether the run ends by updating all views with
// hint 1 (true) or returns without updating them (false). The subsystems that provide commands
// add their rows; an id without a row is a command this build does not offer.

#include <functional>
#include <map>
#include <string>
#include <vector>

class CQNLDoc;

using CQNLCommandRow = std::function<bool(CQNLDoc& doc)>;

// ---- The row contract as data -------------------------------------------------------------------
// A row is direct (one operation on the stage-1 selection), staged (it asks for the next input
// in each stage before its last and runs the operation in the last) or a tool dialog (it opens
// the tool on the stage-1 selection). A run ends with ending A (all views updated with hint 1)
// or ending B (returns without updating them); a run that asks for another stage always takes
// ending B, and so does a row that needs two objects and finds fewer in stage 1.

enum class EQnlRowShape { kDirect, kStaged, kToolDialog };
enum class EQnlRowEnding { kUpdateViews, kNoUpdate };
// The objects a stage request does not offer.
enum class EQnlStageExclusion { kNone, kStage1, kStage2, kStages1And2 };

// What a staged row asks for in one stage.
struct CQNLStageRequest {
    // The title of the selection dialog.
    std::string prompt;
    // Allowed object type codes (-1: any unlocked object).
    std::vector<int> types;
    // 0 several objects may be chosen (dialog 324), 1 exactly one (dialog 398).
    int mode = 0;
    EQnlStageExclusion exclusion = EQnlStageExclusion::kNone;
};

struct CQNLCommandRowSpec {
    EQnlRowShape shape = EQnlRowShape::kDirect;
    // Staged rows: the request made in stage 1 (for stage 2) and, for three stages, the one made
    // in stage 2 (for stage 3).
    std::vector<CQNLStageRequest> requests;
    // The row needs at least two objects in stage 1.
    bool needsTwo = false;
    // The operation of the last stage (for a tool dialog: opening it).
    std::function<void(CQNLDoc& doc)> run;
    // The ending of the last stage's run.
    EQnlRowEnding ending = EQnlRowEnding::kUpdateViews;
};

class CQNLCommandRows {
public:
    // The one table, with every row the program provides.
    static CQNLCommandRows& Get();

    // Adds or replaces the row of a command id (an empty row removes it).
    void Register(int id, CQNLCommandRow row);
    // The same for a row given as data.
    void Register(int id, CQNLCommandRowSpec spec);
    // The row that runs a row given as data.
    static CQNLCommandRow MakeRow(CQNLCommandRowSpec spec);
    // The row of a command id, or null.
    const CQNLCommandRow* Find(int id) const;

private:
    CQNLCommandRows();

    std::map<int, CQNLCommandRow> m_Rows;
};

// Rows of the object and display commands that work on the document itself.
void RegisterDocumentCommandRows(CQNLCommandRows& rows);
// Rows of the point-list commands ("Reverse Order", "Space Sampling", "Remove Outliers";
// "Sort"; "Smooth Polyline").
void RegisterPtCloudFuncCommandRows(CQNLCommandRows& rows);
void RegisterSortPointsCommandRows(CQNLCommandRows& rows);
void RegisterSmootherCommandRows(CQNLCommandRows& rows);
// Rows of the curve-on-mesh commands ("Clip Mesh With Curve", "Project Curve Onto Mesh").
void RegisterClipMeshCommandRows(CQNLCommandRows& rows);
// Rows of the mesh toolbox commands ("Invert Normals").
void RegisterMeshFuncCommandRows(CQNLCommandRows& rows);
// Rows of the mesh toolbox commands on curves and scans (intersection with lines, offset and
// spline on a mesh, segmentation by patches, umbrella sampling, mesh repair).
void RegisterMeshCurveScanCommandRows(CQNLCommandRows& rows);
// Rows of the mesh Booleans ("Intersection", "Union", "Difference", "Intersection curves",
// "Get Polygons Of Triangle") and of the edge flips ("Delaunay").
void RegisterBooleCommandRows(CQNLCommandRows& rows);
void RegisterDelaunayCommandRows(CQNLCommandRows& rows);
// Rows of the mesh toolbox's merge and sampling commands ("Merge Meshes", "Dense Pointcloud",
// "Sample Mesh").
void RegisterMeshSampleCommandRows(CQNLCommandRows& rows);
// Rows of the mesh repair and part commands (degenerate triangles, fold-overs, split, clip,
// single vertex connections, align normals, small parts, multi-edges, small holes).
void RegisterMeshRepairCommandRows(CQNLCommandRows& rows);
// Rows that hand the chosen objects to the framework's distance tools and to the casting
// finishing tools and Edit Element.
void RegisterFrameworkToolRows(CQNLCommandRows& rows);
void RegisterCastingToolRows(CQNLCommandRows& rows);
// Rows of the file commands (Open Workspace, Add Workspace, Import, Export).
void RegisterFileCommandRows(CQNLCommandRows& rows);
// Makes Edit Element's tool reopen the element's own tool (CQNLDoc_EditElement.cpp).
void RegisterEditElementTool();
