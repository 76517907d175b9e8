// The commands of the jaw alignment by part pairs (Segment Scans, Align Jaw, Align Parts
// Evaluation, Evaluate Alignment), the display objects of a pair search and the side-by-side
// view of the evaluated parts; and their dispatcher rows. None has a menu entry.

#include <algorithm>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "core/services/CQNLCamera.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "registration/jawalign/CQNLJawAlignFunc.h"
#include "registration/jawalign/CQNLJawAlignTools.h"
#include "tools/inspection/CCompareSRadDlg.h"
#include "tools/measuring/CDisplayConfValDlg.h"
#include "tools/registration/CQNLAlignPartsEvalDlg.h"

namespace {

// Colour values keep red in the lowest byte, then green, then blue: 0xFFFF is red plus green,
// 0xFFFF00 is green plus blue.
constexpr int kYellow = 0xFFFF;
constexpr int kCyan = 0xFFFF00;

// Further meshes in the selection are ignored. Null means that no mesh was selected, and the
// callers then leave without doing anything.
CObjTriMesh* FirstMesh(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = toolbox::SelectedOfKind<CObjTriMesh>(selection);
    return meshes.empty() ? nullptr : meshes.front();
}

// A display mesh of the part (lifted off the scan), moved by the placement object's placement
// when one is given, added beside its scan under the group name and colour.
void AddPartDisplay(CQNLDoc& doc, CObjPtCloud* part, CQNLObject* scan, CQNLObject* placement,
                    const std::string& group, int colour)
{
    CQNLJawAlignTools tools;
    auto* mesh = new CObjTriMesh;
    if (placement) {
        // The placement is applied to a local copy, so the part kept by the search stays where it
        // is. The copy has to live only until MeshPart has built the mesh.
        CObjPtCloud moved;
        tools.ApplyPlacement(part, placement, &moved);
        tools.MeshPart(&moved, mesh);
    } else {
        tools.MeshPart(part, mesh);
    }
    doc.AddObject(scan, mesh, 1);
    // Group and colour are set after the add, which would otherwise replace them with attributes
    // of the scan.
    mesh->SetGroupName(group);
    mesh->SetColor(colour);
}

// The display objects of a search: the best pair (mode 1) or every part (mode 2).
void AddSearchDisplays(CQNLDoc& doc, CQNLJawAlignFunc& func, CObjTriMesh* additional, CObjTriMesh* buccal, int mode)
{
    // Buccal parts are shown where they lie, and additional parts are moved by the placement of
    // their scan, so both appear in the aligned position. The best indices are used as they stand,
    // so this must follow a successful search.
    if (mode == 1) {
        AddPartDisplay(doc, func.m_BuccalParts[static_cast<size_t>(func.m_nBestBuccal)], buccal, nullptr,
                       "BestBuccalScan", kYellow);
        AddPartDisplay(doc, func.m_AdditionalParts[static_cast<size_t>(func.m_nBestAdditional)], additional, additional,
                       "BestAddScan", kCyan);
        return;
    }
    // The numbers run from 0 without a gap, which NumberedGroup relies on to find the parts again.
    // The colour depends on the number alone, so BuccalPart_3 and AddPart_3 share one.
    for (size_t k = 0; k < func.m_BuccalParts.size(); ++k)
        AddPartDisplay(doc, func.m_BuccalParts[k], buccal, nullptr, StrFormat("BuccalPart_%d", static_cast<int>(k)),
                       CQNLView::ColorFromIndex(static_cast<int>(k)));
    for (size_t k = 0; k < func.m_AdditionalParts.size(); ++k)
        AddPartDisplay(doc, func.m_AdditionalParts[k], additional, additional,
                       StrFormat("AddPart_%d", static_cast<int>(k)), CQNLView::ColorFromIndex(static_cast<int>(k)));
}

// The additional scan replaced by a copy moved by its own placement, group "Aligned".
void ReplaceByAligned(CQNLToolboxCommand& command, CObjTriMesh* scan)
{
    auto* aligned = new CObjTriMesh;
    // The scan is passed twice: once as the object to move and once as the holder of the placement
    // to apply.
    CQNLJawAlignTools().ApplyPlacement(scan, scan, aligned);
    command.AddResult(scan, aligned, 0, "Aligned", false);
}

// The display objects of group "<prefix>0", "<prefix>1", ... up to the first number missing.
std::vector<CQNLObject*> NumberedGroup(CQNLDoc& doc, const char* prefix)
{
    std::vector<CQNLObject*> out;
    // The first missing number ends the list: with groups 0, 1 and 3 present the result holds two
    // objects. Each object's index therefore equals the number in its group name, and part indices
    // can be used on the list directly.
    for (int i = 0;; ++i) {
        CQNLObject* o = doc.m_Objects.FindByGroup(StrFormat("%s%d", prefix, i));
        if (!o)
            return out;
        out.push_back(o);
    }
}

} // namespace

// Adds the parts of each selected mesh beside it as separate clouds; the scan itself stays. A scan
// without parts is reported and the next one is taken.
void CQNLJawAlignFunc::SegmentScans(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Segment Buccal View");
    for (CObjTriMesh* scan : toolbox::SelectedOfKind<CObjTriMesh>(selection)) {
        std::vector<CObjPtCloud*> parts;
        SegmentScan(scan, parts);
        if (parts.empty())
            CQNLToolboxCommand::Refuse(StrFormat("%s has no parts to segment", scan->GetName().c_str()));
        for (size_t j = 0; j < parts.size(); ++j) {
            command.AddResult(scan, parts[j], 1, StrFormat("Part %d", static_cast<int>(j)), false);
            // Index and colour are set after the add, since adding gives an object a new colour
            // index.
            parts[j]->SetColorIndex(static_cast<int>(j));
            parts[j]->SetColor(CQNLView::ColorFromIndex(static_cast<int>(j)));
        }
    }
}

// Searches the part pair that fits best, shows that pair, and then moves the jaws and the
// additional scan by the placement found. Only the first mesh of the additional and of the buccal
// selection is used, while each jaw of a supported type is moved.
void CQNLJawAlignFunc::AlignJaw(const std::vector<CQNLObject*>& additionalScans, const std::vector<CQNLObject*>& jaws,
                                const std::vector<CQNLObject*>& buccalScans)
{
    CObjTriMesh* additional = FirstMesh(additionalScans);
    CObjTriMesh* buccal = FirstMesh(buccalScans);
    if (!m_pDoc || !additional || !buccal)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Align Jaw");
    // The search runs before any result is added, so on failure this method has replaced nothing.
    // Both exits after it set the progress back to 0.
    if (FindBestPartPair(additional, buccal, 1) != 0) {
        QnlProgress().SetProgress(0);
        CQNLToolboxCommand::Fail(nullptr, "Aligning jaw failed!");
        return;
    }
    command.BeginStep();
    AddSearchDisplays(*m_pDoc, *this, additional, buccal, 1);
    CQNLJawAlignTools tools;
    // Loops over a copy of the list, because the selection can change while jaws are replaced.
    for (CQNLObject* jaw : std::vector<CQNLObject*>(jaws)) {
        CQNLObject* moved = nullptr;
        // The type code and the actual class must agree before an empty object of the same class
        // is made for the result. Other objects are passed over.
        if (jaw->GetType() == CQNLObject::kPtCloud && dynamic_cast<CObjPtCloud*>(jaw))
            moved = new CObjPtCloud;
        else if (jaw->GetType() == CQNLObject::kTriMesh && dynamic_cast<CObjTriMesh*>(jaw))
            moved = new CObjTriMesh;
        else
            continue;
        // The jaw gets the placement of the additional scan and not its own, so it follows that
        // scan into the aligned position.
        tools.ApplyPlacement(jaw, additional, moved);
        command.AddResult(jaw, moved, 0, "Aligned", false);
    }
    // Comes after the displays and the jaws, because both still read the placement from the
    // original scan and the displays use it as their source.
    ReplaceByAligned(command, additional);
    QnlProgress().SetProgress(0);
}

// Does the search of AlignJaw in mode 2, which shows every part instead of the best pair and moves
// no jaws. The parts are then laid out side by side and the pairs are listed in a text window.
void CQNLJawAlignFunc::AlignPartsEvaluation(const std::vector<CQNLObject*>& additionalScans,
                                            const std::vector<CQNLObject*>& buccalScans)
{
    CObjTriMesh* additional = FirstMesh(additionalScans);
    CObjTriMesh* buccal = FirstMesh(buccalScans);
    if (!m_pDoc || !additional || !buccal)
        return;
    // Taken before anything is added or hidden, since ShowPartPairs hides every object. The window
    // receives this list of ids and visibility flags, which does not contain the display parts
    // made later.
    std::vector<std::pair<int, int>> visibility;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        visibility.emplace_back(o->GetId(), o->IsVisible());
    CQNLToolboxCommand command(*m_pDoc, "Align Jaw");
    if (FindBestPartPair(additional, buccal, 2) != 0) {
        QnlProgress().SetProgress(0);
        CQNLToolboxCommand::Fail(nullptr, "Aligning jaw failed!");
        return;
    }
    command.BeginStep();
    AddSearchDisplays(*m_pDoc, *this, additional, buccal, 2);
    ReplaceByAligned(command, additional);
    QnlProgress().SetProgress(0);
    // Finds its parts by the group names given in AddSearchDisplays, so it has to run after that
    // call.
    ShowPartPairs();

    auto* window = new CQNLAlignPartsEvalDlg;
    window->m_Visibility = std::move(visibility);
    // The window is modeless and outlives this method once it is created. Only when creation fails
    // is it deleted here; the parts stay in the document either way.
    if (!window->Create(CQNLAlignPartsEvalDlg::IDD)) {
        delete window;
        return;
    }
    window->ShowWindow(SW_SHOW);
    window->AppendText("********************** Relevant pairs ********************************\n");
    for (size_t r = 0; r < m_RelevantPairs.size(); ++r) {
        const PartPairResult& p = m_RelevantPairs[r];
        window->AppendText(StrFormat("%d: Additional part %d, buccal part %d, cor pts = %d, avgDist = %f\n",
                                     static_cast<int>(r), p.additional, p.buccal, p.count,
                                     static_cast<double>(p.distance)));
    }
    window->AppendText("\n************************   Best Pair   *******************************\n");
    // The part numbers are those of the labels in the view: additional part 2 and buccal part 5
    // are marked A2 and B5.
    window->AppendText(StrFormat("*** Additional part %d, buccal part %d, cor pts = %d, avgDist = %f\n",
                                 m_nBestAdditional, m_nBestBuccal, m_nBestCount, static_cast<double>(m_fBestDistance)));
    window->AppendText("***********************************************************************\n");
}

// Hides everything except the numbered parts, labels them, and moves the buccal parts sideways so
// that they stand next to the additional ones instead of overlapping them.
void CQNLJawAlignFunc::ShowPartPairs()
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> added = NumberedGroup(*m_pDoc, "AddPart_");
    const std::vector<CQNLObject*> buccal = NumberedGroup(*m_pDoc, "BuccalPart_");
    // Tested before any object is hidden or moved, so without a valid best buccal part the view
    // stays as it was. An empty buccal list ends here too.
    if (m_nBestBuccal < 0 || m_nBestBuccal >= static_cast<int>(buccal.size()))
        return;
    if (m_pView) {
        float right[3], up[3], direction[3];
        // The view is turned to the axes of the best buccal part. If they cannot be calculated,
        // the current camera stays and the layout goes on.
        if (CQNLJawAlignTools().PartViewAxes(static_cast<CObjTriMesh*>(buccal[static_cast<size_t>(m_nBestBuccal)]),
                                             right, up, direction) == 0)
            m_pView->SetCameraAxes(right, up, direction);
    }
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        o->SetVisible(0);
    // Holds minimum and maximum in turn for x, y and z. It starts inverted, so the first part's
    // bounds replace the start values on each axis.
    float box[6] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    for (size_t i = 0; i < added.size(); ++i) {
        added[i]->m_Annotation = StrFormat("A%d", static_cast<int>(i));
        added[i]->SetVisible(1);
        float b[6];
        added[i]->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 3; ++k) {
            box[2 * k] = std::min(box[2 * k], b[2 * k]);
            box[2 * k + 1] = std::max(box[2 * k + 1], b[2 * k + 1]);
        }
    }
    // The distance is 1.2 times the largest extent of the additional parts taken together: extents
    // of 30, 20 and 10 give a shift of 36. Without parts the box is still inverted, so the shift
    // is set to 0 instead of being calculated from it.
    const float shift = added.empty() ? 0.0f
                                      : 1.2f * std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4]});
    float right[3] = {1, 0, 0};
    // Read after the camera was turned above, so the parts move to the right as the user now sees
    // it. Without a camera the x axis is used.
    if (const CQNLCamera* camera = QnlViewCamera(m_pView))
        camera->GetRightAxis(right);
    for (size_t i = 0; i < buccal.size(); ++i) {
        buccal[i]->m_Annotation = StrFormat("B%d", static_cast<int>(i));
        buccal[i]->SetVisible(1);
        // The cast holds because AddPartDisplay creates the objects of these groups as meshes.
        auto* mesh = static_cast<CObjTriMesh*>(buccal[i]);
        for (CQNLPt& p : mesh->m_Points)
            p.x += shift * right[0], p.y += shift * right[1], p.z += shift * right[2];
        // The shift went straight into the points, so whatever was derived from them no longer
        // fits. The bounding box is recalculated from the moved points.
        mesh->DropDerivedData();
        mesh->CalcBoundingBox();
    }
    m_pDoc->UpdateAllViews(0);
}

// Measures the selected meshes against the references and shows the values in a modeless window.
// Cancelling the distance dialog ends it before any calculation.
void CQNLJawAlignFunc::EvaluateAlignment(const std::vector<CQNLObject*>& measured,
                                         const std::vector<CQNLObject*>& references)
{
    CCompareSRadDlg dlg;
    dlg.m_Caption = "Evaluate Alignment";
    dlg.m_fDistance = 0.2f;
    if (dlg.DoModal() != IDOK)
        return;
    const std::vector<CObjTriMesh*> meshes = toolbox::SelectedOfKind<CObjTriMesh>(measured);
    QnlUI().SetStatusText("Calculating distances..", 0);
    // The z axis serves as viewing direction when the view has no camera.
    float direction[3] = {0, 0, 1};
    if (const CQNLCamera* camera = QnlViewCamera(m_pView))
        camera->GetViewDirection(direction);
    std::vector<float> values;
    CalcDistances(meshes, toolbox::SelectedOfKind<CObjTriMesh>(references), dlg.m_fDistance, direction, values);
    QnlUI().SetStatusText("Ready", 0);
    auto* display = new CDisplayConfValDlg;
    // A vector of mesh pointers does not convert to one of object pointers, so a new one is built
    // element by element. It keeps the order of the meshes that the values were calculated for.
    display->SetObjects(std::vector<CQNLObject*>(meshes.begin(), meshes.end()));
    display->m_strCaption = "Curvature Plot";
    display->m_bZeroWhite = true;
    display->m_bHideOthers = true;
    // The window is created only if it accepts the values. When either step fails it was never
    // shown and is deleted here; otherwise it stays open after the method returns.
    if (!display->SetValues(values) || !display->Create(CDisplayConfValDlg::IDD)) {
        delete display;
        return;
    }
    display->ShowWindow(SW_SHOW);
}

static void RegisterJawAlignFuncRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    using F = CQNLJawAlignFunc;
    constexpr int kCloud = CQNLObject::kPtCloud;
    constexpr int kMesh = CQNLObject::kTriMesh;
    rows.Register(33412, QnlSelectionRow({kMesh}, "CQNLJawAlignFunc::SegmentScans", &F::SegmentScans));
    // The scan the command is offered on is stage 1, the jaws stage 2 and the buccal scan stage 3,
    // matching the parameter order of AlignJaw. Each later stage excludes the objects chosen
    // before it, so a scan cannot be aligned onto itself.
    rows.Register(33415, QnlOfferedOn({kMesh}, QnlStagedRow({{"Select Jaw Scans", {kCloud, kMesh}, 0,
                                                              EQnlStageExclusion::kStage1},
                                                             {"Select Buccal Scan", {kMesh}, 1,
                                                              EQnlStageExclusion::kStages1And2}},
                                                            QnlRowCall("CQNLJawAlignFunc::AlignJaw",
                                                                       {kStage1, kStage2, kStage3}, &F::AlignJaw))));
    rows.Register(33430, QnlOfferedOn({kMesh}, QnlStagedRow({{"Select Buccal Scan", {kMesh}, 1,
                                                              EQnlStageExclusion::kStage1}},
                                                            QnlRowCall("CQNLJawAlignFunc::AlignPartsEvaluation",
                                                                       {kStage1, kStage2},
                                                                       &F::AlignPartsEvaluation))));
    // Ends without an update, as the evaluation neither adds nor replaces an object in the
    // document.
    rows.Register(33417, QnlOfferedOn({kMesh}, QnlStagedRow({{"Select Lower Jaw Scans", {kMesh}, 0,
                                                              EQnlStageExclusion::kStage1}},
                                                            QnlRowCall("CQNLJawAlignFunc::EvaluateAlignment",
                                                                       {kStage1, kStage2},
                                                                       &F::EvaluateAlignment),
                                                            EQnlRowEnding::kNoUpdate)));
}

// Its constructor receives the function above during static initialisation. Nothing else here
// refers to that function, so without this object the four rows would not be registered.
static const CQNLCommandSource kJawAlignFuncRows(RegisterJawAlignFuncRows);
