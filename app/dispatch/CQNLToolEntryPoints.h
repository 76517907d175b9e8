#pragma once
// Entry points of the tools that the document's commands open: the casting tool dialogs and
// services (model preparation, construction, crowns, finishing) and the framework's view and
// measuring tools. A command builds its request (the tool, its mode, the objects it works on in
// their order) and hands it over here; the subsystem that provides the tool registers its opener.
// A tool without an opener in this build is reported to the user in one message and nothing
// changes, so a command never pretends to have worked.

#include <functional>
#include <map>
#include <string>
#include <vector>

class CQNLDoc;
class CQNLObject;

enum class EQnlTool {
    // Model preparation.
    kImproveModel,          // CCastImproveModelDlg (543)
    kInsertionDirection,    // CCastInsertionDirDlg (357, works in the views)
    kBlockOut,              // CCastBlockOut: mode 0 block out, 1 manual, 2 expose undercuts, 3 finalize model
    kOcclusionPlot,         // CCastOcclusionPlotDlg (357)
    kMaterialThickness,     // CAnaMatThicknessDlg (357)
    // Construction.
    kCurveDefinition,       // CPreplineDlg (435) in the request's mode
    kClasp,                 // CCastClaspDlg (497): mode 0 clasp, 1 lower base, 2 connector
    kFinishLine,            // CCastFinishingEdgeDlg (499)
    kRetention,             // CCastRetentionDlg (501)
    kLibraryTooth,          // CCastLibToothDlg (500)
    kConnectorCrowns,       // CCastConnectorDlg (602)
    kStabilizer,            // CCastAddStabilizerDlg (504)
    kImportGeometry,        // CCastImportGeometryDlg (643)
    kImportCrown,           // CCastImportCrownDlg (264) after the crown file was read
    kAutomatedConstruction, // CCastAutoLineDetection::RunAutomatedConstruction
    kMarkingColors,         // CCastMarkingColorsDlg (645)
    // Element dialogs that Edit Element reopens directly (they find their surface themselves).
    kOcclusalRest,          // CCastOccRestDlg (498)
    kRetentionAreaLJ,       // CCastRetentionAreaLJDlg (506)
    kUpperBase,             // CCastOKBaseDlg (496)
    kRetentionArea,         // CCastRetentionAreaDlg (112)
    kTelCrownWizard,        // CCastTelCrownWizardDlg (546)
    kRetentionOffset,       // CCastRetentionOffsetDlg (505)
    kRetentionBeadsDlg,     // CCastRetentionBeadsDlg (601) on the element (the request's object)
    kEditElement,           // the tool that built the element, in edit mode
    // Finishing.
    kMergeElements,         // CCastFinalize::MergeElements
    kSeparateElements,      // CCastFinalize::SeparateElements
    kRemovePenetration,
    kInsertCut,
    kPartialReduction,
    kRetentionBeads,
    kFinalizeCasting,
    kEditContactPoints,
    // The finishing operations on an element along a drawn line (objects: element, line).
    kFinCutInsert,          // CCastFinCut::InsertCut
    kFinCutPartialReduction, // CCastFinCut::PartialReduction
    // The colour-marking tracker: objects surface and out curve, values the hit point (x, y, z)
    // and the marking colour (blue, green, red), mode the hit triangle, option the open flag.
    // The curve stays empty when the tracking fails.
    kTrackColorMarking,     // CCastAutoLineDetection::DetectMarkedCurve
    // Crown tests.
    kAnatomicCrown,         // CCastTelCrown::AnatomicCrown: mode 1 from the crown cap, 0 from the crown
    kAnatomicFreeforming,   // CCastTestAnatomicFreeformDlg (595)
    kAnatomicReduction,     // CCastTestAnatomicReductionDlg (596)
    kAnatomicReduction2,    // CCastTelCrown::AnatomicReduction
    // Framework tools.
    kObjectInfo,            // CObjInformationDlg (329)
    kRectangularZoom,       // CRectZoomDlg (357)
    kSetRotationPoint,      // CSetRotationPointDlg (357)
    kPointDistance3D,       // CEditDistanceMeasureDlg
    kPointDistance2D,       // CEdit2DDistanceMeasureDlg
};

// What a command hands to its tool.
struct CQNLToolRequest {
    EQnlTool tool;
    // The command's menu text, used when the tool is missing.
    std::string command;
    int mode = 0;
    // The objects the tool works on, in the order the command gives them (borrowed).
    std::vector<CQNLObject*> objects;
    // A second switch of some tools (the curve definition's follow-model flag).
    int option = 0;
    // The element a tool edits: the one Edit Element reopens, the crown Import Crown read;
    // null for a new element.
    CQNLObject* edited = nullptr;
    // Numbers some tools take besides their objects (the tool's comment says which).
    std::vector<float> values;
};

using CQNLToolOpener = std::function<void(CQNLDoc& doc, const CQNLToolRequest& request)>;

class CQNLToolEntryPoints {
public:
    // The one table of the program.
    static CQNLToolEntryPoints& Get();

    // Sets the opener of a tool (an empty one removes it).
    void Register(EQnlTool tool, CQNLToolOpener opener);
    // Whether the tool has an opener in this build.
    bool IsAvailable(EQnlTool tool) const;
    // The same without first letting the dispatcher's table register its openers (for that
    // table's own construction).
    bool HasOpener(EQnlTool tool) const { return m_Openers.count(tool) != 0; }
    // Runs the tool's opener and answers true; without one shows "<command> is not available in
    // this version." once, logs it and answers false (the document is left as it was).
    bool Open(CQNLDoc& doc, const CQNLToolRequest& request) const;

    // The whole table, to put back later (after the dispatcher's rows registered theirs), and
    // putting such a copy back: for callers that swap openers for a while.
    using Table = std::map<EQnlTool, CQNLToolOpener>;
    Table Snapshot() const;
    void Restore(Table table) { m_Openers = std::move(table); }

private:
    CQNLToolEntryPoints() = default;

    Table m_Openers;
};
