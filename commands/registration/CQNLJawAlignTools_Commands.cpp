// The commands of the grid-scan tools of the jaw alignment (Filter Scans, Align Scans, Apply
// Trafo, Feature Points, Segment, Filter Parts, Process Meshes, Align Parts) and their
// dispatcher rows. None has a menu entry.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "core/services/CQNLProgramSettings.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "registration/CQNLFixPtMatching.h"
#include "registration/jawalign/CQNLJawAlignTools.h"
#include "tools/parameters/CDoubleParamDlg.h"
#include "tools/registration/CQNLJawAlignFilterDlg.h"
#include "tools/registration/CQNLJawAlignPartRegiDlg.h"

namespace {

// Radians per degree. FeaturePoints multiplies the dialog's angle by it, so the default of 120
// degrees reaches CalcFeaturePoints as about 2.094.
constexpr float kDegree = 0.017453292f;

// The two-value dialog filled as the command asks; false after Cancel.
bool AskTwoValues(CDoubleParamDlg& dlg, const char* caption, const char* label1, float value1, const char* unit1,
                  const char* label2, float value2, const char* unit2, int keep)
{
    // The dialog's members carry the values both ways: the defaults go in here, and after a true
    // return the caller reads the user's entries from the same m_fValue1, m_fValue2 and
    // m_nKeepOldData. After false they must not be used.
    dlg.m_Caption = caption;
    dlg.m_Label1 = label1;
    dlg.m_fValue1 = value1;
    dlg.m_Unit1 = unit1;
    dlg.m_Label2 = label2;
    dlg.m_fValue2 = value2;
    dlg.m_Unit2 = unit2;
    dlg.m_nKeepOldData = keep;
    return dlg.DoModal() == IDOK;
}

// The largest "Angle Diff:" of Feature Points: a scan line of the grid holds at most 65,535
// positions.
constexpr int kMaxAngleOffset = 65535;

} // namespace

// Makes a new mesh from each selected cloud or mesh through PreprocessMesh. The objects are
// handled one by one, so a failure is reported for that object and the rest are still filtered.
void CQNLJawAlignTools::FilterScans(const std::vector<CQNLObject*>& selection)
{
    CQNLJawAlignFilterDlg dlg;
    // ProcessMeshes passes the same four values (3, 2, 6.0 and 1000) as constants to rebuild a
    // scan's vertices in the same order. A change of a default here has to be made there as well.
    dlg.m_nSmoothingMask = 3;
    dlg.m_fMeshingFactor = 6.0f;
    dlg.m_nMinSizeSplit = 1000;
    dlg.m_nSkip = 2;
    dlg.m_nKeepOldData = 0;
    // The document is tested first, so without one the dialog does not open; the command object
    // below dereferences m_pDoc.
    if (!m_pDoc || dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Filter");
    // The loop walks its own copy of the list, so a change to the caller's vector while results
    // are added cannot invalidate the iteration.
    for (CQNLObject* object : std::vector<CQNLObject*>(selection)) {
        auto* mesh = new CObjTriMesh;
        if (PreprocessMesh(object, mesh, dlg.m_nSmoothingMask, dlg.m_nSkip, dlg.m_fMeshingFactor, dlg.m_nMinSizeSplit) !=
            0) {
            // The mesh was allocated before the outcome was known and has not gone through
            // AddResult, so it is handed to Fail together with the message.
            CQNLToolboxCommand::Fail(mesh, StrFormat("Error filtering %s", object->GetName().c_str()));
            continue;
        }
        command.AddResult(object, mesh, dlg.m_nKeepOldData, "Filtered", false);
    }
}

// Moves each selected mesh by the transform read for it from a file; nothing is registered here.
// ProcessMeshes is the command that computes such transforms and writes them, so it has to run
// before this one for scans that have no transform file yet.
void CQNLJawAlignTools::AlignScans(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> scans = toolbox::SelectedOfKind<CObjTriMesh>(selection);
    const int keep = CQNLToolboxCommand::AskKeepOldData("Align Scans");
    // A negative answer means that the user gave up; 0 and above are passed on to AddResult as the
    // choice about the old data.
    if (!m_pDoc || keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Align Scans");
    for (CObjTriMesh* scan : scans) {
        float transform[12];
        if (ReadTransformFile(scan, transform) != 0) {
            // No result object exists yet at this point, hence the null pointer. The mesh is
            // allocated only after the transform has been read.
            CQNLToolboxCommand::Fail(nullptr, StrFormat("Error aligning %s", scan->GetName().c_str()));
            continue;
        }
        auto* aligned = new CObjTriMesh;
        TransformMeshLogged(scan, aligned, transform);
        command.AddResult(scan, aligned, keep, "Aligned", false);
    }
}

// Gives all selected clouds and meshes the placement of one other object, the first entry of
// transformed; further entries are ignored. Each result is a new object of the same kind as its
// source, filled by ApplyPlacement.
void CQNLJawAlignTools::ApplyTrafo(const std::vector<CQNLObject*>& selection,
                                   const std::vector<CQNLObject*>& transformed)
{
    if (!m_pDoc || transformed.empty())
        return;
    CQNLObject* placement = transformed.front();
    const int keep = CQNLToolboxCommand::AskKeepOldData("Apply Trafo", 0);
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Apply Trafo");
    for (CQNLObject* object : std::vector<CQNLObject*>(selection)) {
        // Clouds and meshes have points to move; other kinds are passed over.
        CQNLObject* moved = nullptr;
        // A cloud has to match by type number and by class, a mesh by class alone. The new object
        // must be of the source's kind, because ApplyPlacement receives it as the target for that
        // source.
        if (object->GetType() == CQNLObject::kPtCloud && dynamic_cast<CObjPtCloud*>(object))
            moved = new CObjPtCloud;
        else if (dynamic_cast<CObjTriMesh*>(object))
            moved = new CObjTriMesh;
        else
            continue;
        ApplyPlacement(object, placement, moved);
        command.AddResult(object, moved, keep, "transformed", false);
    }
}

void CQNLJawAlignTools::FeaturePoints(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> scans = toolbox::SelectedOfKind<CObjTriMesh>(selection);
    CDoubleParamDlg dlg;
    if (!m_pDoc || !AskTwoValues(dlg, "Buccal Curves", "Angle Diff:", 4.0f, "", "Max Angle:", 120.0f, "degrees", 1))
        return;
    // The angle is taken between the cells this many positions before and after a cell: fewer
    // than one position is no angle.
    if (!(dlg.m_fValue1 >= 1.0f) || dlg.m_fValue1 > static_cast<float>(kMaxAngleOffset)) {
        CQNLToolboxCommand::Refuse(StrFormat("Angle Diff: must be between 1 and %d", kMaxAngleOffset));
        return;
    }
    // The cast drops the fraction: an entry of 4.7 works as 4, and 1.0, the smallest accepted
    // entry, gives 1.
    const int offset = static_cast<int>(dlg.m_fValue1);
    const float maxAngle = dlg.m_fValue2 * kDegree;
    CQNLToolboxCommand command(*m_pDoc, "Feature Points", "Feature points...");
    for (CObjTriMesh* scan : scans) {
        auto* features = new CObjPtCloud;
        CalcFeaturePoints(scan, offset, maxAngle, features);
        // A scan without features is reported and its empty cloud is not added to the document.
        if (features->GetNumPoints() == 0) {
            CQNLToolboxCommand::Fail(features, StrFormat("No feature points found on %s", scan->GetName().c_str()));
            continue;
        }
        command.AddResult(scan, features, 1, "Feature", false);
        // Size and colour are set after AddResult, so they hold whatever attributes AddResult
        // gives the new object.
        features->SetPointSize(3);
        features->SetColor(255);
    }
}

// Splits each mesh into part clouds with the help of a feature cloud. The two lists are paired by
// position, meshes[i] with features[i], so the clouds must be selected in the same order as their
// meshes.
void CQNLJawAlignTools::Segment(const std::vector<CQNLObject*>& meshes, const std::vector<CQNLObject*>& features)
{
    if (!m_pDoc)
        return;
    // The loop below indexes both lists with one counter, so unequal lengths would read past the
    // end of the shorter one.
    if (meshes.size() != features.size()) {
        CQNLToolboxCommand::Refuse("Number of objects does not agree!");
        return;
    }
    CDoubleParamDlg dlg;
    if (!AskTwoValues(dlg, "Segment Buccal View", "Max end diff:", 10.0f, "  points", "Max num parts:", 6.0f, "", 1))
        return;
    const int maxEndDiff = static_cast<int>(dlg.m_fValue1), maxParts = static_cast<int>(dlg.m_fValue2);
    CQNLToolboxCommand command(*m_pDoc, "Segment Buccal View");
    for (size_t i = 0; i < meshes.size(); ++i) {
        auto* scan = dynamic_cast<CObjTriMesh*>(meshes[i]);
        auto* marks = dynamic_cast<CObjPtCloud*>(features[i]);
        // A pair with an object of the wrong kind is skipped without a message, and the following
        // pairs keep their positions.
        if (!scan || !marks)
            continue;
        std::vector<CObjPtCloud*> parts;
        SegmentBuccalView(scan, marks, maxEndDiff, maxParts, parts);
        for (size_t j = 0; j < parts.size(); ++j) {
            // All parts come from the same scan, so each is added with the keep value 1. The
            // user's choice is applied once, after the last part, when 0 moves the scan to the
            // undo step. Numbering starts at 0: three parts become "Part 0", "Part 1" and "Part
            // 2".
            command.AddResult(scan, parts[j], 1, StrFormat("Part %d", static_cast<int>(j)), false);
            parts[j]->SetColorIndex(static_cast<int>(j));
            parts[j]->SetColor(CQNLView::ColorFromIndex(static_cast<int>(j)));
        }
        if (dlg.m_nKeepOldData == 0)
            command.MoveToUndo(scan);
    }
}

// Creates no objects: the selected parts that IsSmallPart picks out are moved to the undo step, so
// the command can be taken back.
void CQNLJawAlignTools::FilterParts(const std::vector<CQNLObject*>& selection)
{
    CDoubleParamDlg dlg;
    if (!m_pDoc || !AskTwoValues(dlg, "Filter Parts", "Min num pts:", 500.0f, "", "Min num cols:", 20.0f, "", 0))
        return;
    const int minPoints = static_cast<int>(dlg.m_fValue1), minLines = static_cast<int>(dlg.m_fValue2);
    CQNLToolboxCommand command(*m_pDoc, "Filter Parts", "Filtering parts...");
    int removed = 0;
    // Clouds with a scan id of 0 or less do not count as scan parts and stay, however small they
    // are. CQNLMultiMatching::MatchObjects sets the id of its input objects to 0 unless
    // m_bKeepMasks is set, which takes them out of reach of this filter.
    for (CObjPtCloud* part : toolbox::SelectedOfKind<CObjPtCloud>(selection))
        if (part->m_nScanId > 0 && IsSmallPart(part, minPoints, minLines)) {
            command.MoveToUndo(part);
            ++removed;
        }
    if (removed == 0)
        CQNLToolboxCommand::Refuse(StrFormat("No part removed: no selected scan part has fewer than %d points or "
                                             "spans fewer than %d columns",
                                             minPoints, minLines));
}

// Recovers how each scan was moved since it was made. The grid file is read and meshed again, the
// result is registered to the scan's present vertices, and the transform is written to a file for
// the scan's path. The document gets no new objects, so neither a command object nor m_pDoc is
// needed.
void CQNLJawAlignTools::ProcessMeshes(const std::vector<CQNLObject*>& selection)
{
    CQNLWaitCursor wait;
    for (CObjTriMesh* scan : toolbox::SelectedOfKind<CObjTriMesh>(selection)) {
        const std::string path = ScanFilePath(scan->GetName());
        CObjPtCloud grid;
        // A mesh without its grid scan file is a failure the user is told of like the others.
        if (path.empty() || CQNLImportData(1).ReadGridScanFile(path, &grid, nullptr) != 0) {
            CQNLToolboxCommand::Fail(nullptr, "Error processing mesh " + scan->GetName());
            continue;
        }
        // The same thinning and meshing as the one the scan was made with: vertex i of the
        // new mesh is vertex i of the scan before it was moved.
        CObjTriMesh remeshed;
        CObjPtCloud moved, unmoved;
        float transform[12];
        // These constants equal the defaults of FilterScans. The registration below relies on
        // equal vertex order, which other values would destroy.
        bool done = PreprocessMesh(&grid, &remeshed, 3, 2, 6.0f, 1000) == 0;
        if (done) {
            CQNLEditFunc edit;
            edit.CopyMeshVerticesToPtCloud(scan, &moved);
            edit.CopyMeshVerticesToPtCloud(&remeshed, &unmoved);
            // The order of the clouds sets the direction of the transform: from the file's
            // position to the present one. The && chain writes the file only after a successful
            // registration, so a failed one leaves an existing transform file untouched.
            done = CQNLFixPtMatching().PreRegister(unmoved, moved, true, transform, 0, true) >= 0 &&
                   WriteTransformFile(path, transform) == 0;
        }
        if (!done)
            CQNLToolboxCommand::Fail(nullptr, "Error processing mesh " + scan->GetName());
    }
}

// Aligns one part to one fixed part: only the first object of each list is used.
void CQNLJawAlignTools::AlignParts(const std::vector<CQNLObject*>& moving, const std::vector<CQNLObject*>& fixed)
{
    CQNLJawAlignPartRegiDlg dlg;
    dlg.m_nPreRegistration = 1;
    dlg.m_nBestFit = 1;
    dlg.m_nKeepOldData = 0;
    if (!m_pDoc || dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Align Parts");
    // front() on an empty vector is undefined, hence the test before each cast. Both pointers are
    // checked before the result cloud is allocated, so the early return has nothing to free.
    auto* part = moving.empty() ? nullptr : dynamic_cast<CObjPtCloud*>(moving.front());
    auto* reference = fixed.empty() ? nullptr : dynamic_cast<CObjPtCloud*>(fixed.front());
    if (!part || !reference)
        return;
    auto* aligned = new CObjPtCloud;
    if (AlignPartPair(part, 1.0f, reference, aligned) != 0) {
        CQNLToolboxCommand::Fail(aligned, "Aligning parts failed!");
        return;
    }
    command.AddResult(part, aligned, dlg.m_nKeepOldData, "Aligned", false);
}

// Ties each command number to a method and to the object kinds it is offered on. Methods with one
// list use a plain selection row; those with two use a staged row, which asks for the second list
// after the first.
static void RegisterJawAlignToolsRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    using T = CQNLJawAlignTools;
    constexpr int kCloud = CQNLObject::kPtCloud;
    constexpr int kMesh = CQNLObject::kTriMesh;
    rows.Register(33409, QnlSelectionRow({kCloud, kMesh}, "CQNLJawAlignTools::FilterScans", &T::FilterScans));
    rows.Register(33410, QnlSelectionRow({kMesh}, "CQNLJawAlignTools::AlignScans", &T::AlignScans));
    rows.Register(33419, QnlSelectionRow({kMesh}, "CQNLJawAlignTools::ProcessMeshes", &T::ProcessMeshes));
    rows.Register(33420, QnlSelectionRow({kMesh}, "CQNLJawAlignTools::FeaturePoints", &T::FeaturePoints));
    rows.Register(33425, QnlSelectionRow({kCloud}, "CQNLJawAlignTools::FilterParts", &T::FilterParts));
    // kStage1 and kStage2 follow the parameter order of Segment, meshes first. Swapped, both casts
    // in Segment would fail for every pair and nothing would be segmented.
    rows.Register(33423, QnlOfferedOn({kMesh}, QnlStagedRow({{"Select Feature Clouds", {kCloud}, 0,
                                                              EQnlStageExclusion::kStage1}},
                                                            QnlRowCall("CQNLJawAlignTools::Segment", {kStage1, kStage2},
                                                                       &T::Segment))));
    // Both stages accept clouds, so the exclusion of the first stage keeps a part from being
    // chosen as its own fixed part.
    rows.Register(33426, QnlOfferedOn({kCloud}, QnlStagedRow({{"Fixed Part", {kCloud}, 1, EQnlStageExclusion::kStage1}},
                                                             QnlRowCall("CQNLJawAlignTools::AlignParts",
                                                                        {kStage1, kStage2}, &T::AlignParts))));
    rows.Register(33427, QnlOfferedOn({kCloud, kMesh},
                                      QnlStagedRow({{"Select Transformed Object", {kCloud, kMesh}, 1,
                                                     EQnlStageExclusion::kNone}},
                                                   QnlRowCall("CQNLJawAlignTools::ApplyTrafo", {kStage1, kStage2},
                                                              &T::ApplyTrafo))));
}

// The constructor of this static object takes the registration function during static
// initialisation. Nothing else here refers to that function, so without the object the commands
// would have no rows.
static const CQNLCommandSource kJawAlignToolsRows(RegisterJawAlignToolsRows);
