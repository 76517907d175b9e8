/*
 * Opens the telescopic crown wizard for a new or an edited crown, puts the finished crown into the
 * document and clears up on closing. A new crown starts from zone lines computed on the model and
 * its margin line; an edited one is rebuilt from the construction record that the last finish
 * wrote into the element. The work objects belong to the document, and the wizard only keeps
 * pointers to them. Closing removes whatever these pointers still name, so a result that is to
 * stay must have its pointer cleared before the window is destroyed. The record's order of values,
 * lines and meshes is shared by writing and reading and must be changed in both.
 */
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastLinkTag.h"
#include "casting/commands/crowns/TelCrownWizardParameters.h"
#include "core/model/CQNLConstructionRecord.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

// Only ties control ids to handlers; the button, slider and tab members get their controls later,
// in DoDataExchange. The lambdas hold the bare this pointer, so they are valid only as long as the
// wizard lives.
CCastTelCrownWizardDlg::CCastTelCrownWizardDlg(CQNLDialog* /*parent*/) : CInteractionDlg(kTemplateId)
{
    m_bWheelToView = true; // the wheel over the window acts as over the view
    // Steps.
    OnClicked(IDC_TCW_BACK, [this] { OnBack(); });
    OnClicked(IDC_TCW_NEXT, [this] { OnNext(); });
    // Parameters.
    for (const int id : {IDC_CROWN_SPACING_LATERAL, IDC_CROWN_SPACING_TRANSITIONAL, IDC_CROWN_SPACING_OCCLUSAL,
                         IDC_CROWN_SPACING_ADDITIONAL})
        OnEditChange(id, [this] { OnSpacingChange(); });
    for (const int id : {IDC_TCW_WALL_GENERAL, IDC_TCW_WALL_MARGIN})
        OnEditChange(id, [this] { OnWallThicknessChange(); });
    for (const int id : {IDC_TCW_OFFSET_GENERAL, IDC_TCW_OFFSET_MARGIN})
        OnEditChange(id, [this] { OnOffsetThicknessChange(); });
    for (const int id : {IDC_TCW_BAND_WIDTH, IDC_TCW_BAND_ANGLE, IDC_TCW_BAND_HEIGHT})
        OnEditChange(id, [this] { OnBandValueChange(); });
    // The depth and the five reduction fields share one handler, which is not told which of them
    // changed.
    for (const int id : {IDC_TCW_DEPTH, IDC_TCW_RED_OCCLUSAL, IDC_TCW_RED_LABIAL, IDC_TCW_RED_LINGUAL,
                         IDC_TCW_RED_MESIAL, IDC_TCW_RED_DISTAL})
        OnEditChange(id, [this] { OnReductionValueChange(); });
    OnClicked(IDC_TCW_SKIP, [this] { OnSkip(); });
    OnSelChange(IDC_TCW_ADJUST_MODE, [this] { OnAdjustModeChange(); });
    OnSelChange(IDC_TCW_REDUCTION_TAB, [this] { OnReductionTabChange(); });
    OnClicked(IDC_TCW_DEFINE_AREA, [this] { OnDefineArea(); });
    OnClicked(IDC_TCW_MAX_DEPTH, [this] { OnMaxDepth(); });
    // Freeform history.
    OnClicked(IDC_TCW_UNDO, [this] { OnUndo(); });
    OnClicked(IDC_TCW_REDO, [this] { OnRedo(); });
    // Tooth model.
    OnSelChange(IDC_TCW_LIBRARY, [this] { OnSelChangeLibrary(); });
    OnSelChange(IDC_TCW_TOOTH, [this] { OnSelChangeTooth(); });
    OnSelChange(IDC_TCW_OUTER_TAB, [this] { OnSelChangeToothModel(); });
}

CCastTelCrownWizardDlg::~CCastTelCrownWizardDlg() = default;

// Must have run before CommonStart, which sets icons on these buttons and inserts the pages of
// both tabs.
void CCastTelCrownWizardDlg::DoDataExchange()
{
    m_btnBack.SubclassDlgItem(IDC_TCW_BACK, this);
    m_btnNext.SubclassDlgItem(IDC_TCW_NEXT, this);
    m_btnSkip.SubclassDlgItem(IDC_TCW_SKIP, this);
    m_sldLateralLimit.Bind(this, IDC_CROWN_LATERAL_SLIDER);
    m_sldOcclusalLimit.Bind(this, IDC_CROWN_OCCLUSAL_SLIDER);
    m_sldWallAreaHeight.Bind(this, IDC_TCW_WALL_HEIGHT_SLIDER);
    m_sldOffsetAreaHeight.Bind(this, IDC_TCW_OFFSET_HEIGHT_SLIDER);
    m_sldBandHeight.Bind(this, IDC_TCW_BAND_HEIGHT_SLIDER);
    m_sldBandWidth.Bind(this, IDC_TCW_BAND_WIDTH_SLIDER);
    m_sldBandAngle.Bind(this, IDC_TCW_BAND_ANGLE_SLIDER);
    m_tabOuterSurface.Bind(this, IDC_TCW_OUTER_TAB);
    m_btnUndo.SubclassDlgItem(IDC_TCW_UNDO, this);
    m_btnRedo.SubclassDlgItem(IDC_TCW_REDO, this);
    m_btnDefineArea.SubclassDlgItem(IDC_TCW_DEFINE_AREA, this);
    m_tabReduction.Bind(this, IDC_TCW_REDUCTION_TAB);
}

std::string CCastTelCrownWizardDlg::Text(int stringId)
{
    return QnlLoadString(static_cast<unsigned>(stringId));
}

void CCastTelCrownWizardDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// ---- Opener -------------------------------------------------------------------------------------

namespace {

// The wizard owns itself: the curve-definition dialog (a new crown on "TelCrownPL") and Edit
// Element (the element set as the edited object) create it and forget it.
void RegisterTelCrownWizardOpener(CQNLCommandRows& /*rows*/)
{
    CQNLToolEntryPoints::Get().Register(EQnlTool::kTelCrownWizard, [](CQNLDoc&, const CQNLToolRequest& request) {
        auto* dlg = new CCastTelCrownWizardDlg;
        // Set before the window is created, so that the code run while it opens already finds the
        // edited element.
        dlg->m_pEditedObject = request.edited;
        // After a failed Create no window exists whose destruction could free the wizard, so it is
        // deleted here. After a successful one the pointer is dropped and PostNcDestroy ends its
        // life.
        if (!dlg->Create(CCastTelCrownWizardDlg::kTemplateId))
            delete dlg;
    });
}

const CQNLCommandSource kTelCrownWizardOpener(RegisterTelCrownWizardOpener);

} // namespace

// ---- Work objects -------------------------------------------------------------------------------

CObjPtCloud* CCastTelCrownWizardDlg::AddLineObject(const CObjPtCloud& line, const std::string& name,
                                                   const std::string& group, int colour)
{
    // Adds a copy, so the caller's line may be a local; the pointer returned is the document's
    // object, or null without a document. An empty name or group leaves what the copy brought
    // along.
    if (!m_pDoc)
        return nullptr;
    auto* added = new CObjPtCloud(line);
    m_pDoc->AddObject(nullptr, added, 0);
    if (!name.empty())
        added->SetName(name);
    if (!group.empty())
        added->SetGroupName(group);
    added->SetColor(colour);
    added->SetDisplayMode(CQNLObject::kPolyline);
    added->SetPointSize(3);
    added->m_DisplayFlags |= 2 | 4;
    added->CalcBoundingBox();
    return added;
}

// Unlike AddLineObject this adds the given mesh itself, not a copy, so callers pass one made with
// new and leave it to the document. A negative displayMode keeps the mesh's own mode.
CObjTriMesh* CCastTelCrownWizardDlg::AddMeshObject(CObjTriMesh* mesh, const std::string& name,
                                                   const std::string& group, int colour, int displayMode)
{
    if (!m_pDoc || !mesh)
        return nullptr;
    m_pDoc->AddObject(nullptr, mesh, 0);
    mesh->SetName(name);
    if (!group.empty())
        mesh->SetGroupName(group);
    mesh->SetColor(colour);
    if (displayMode >= 0)
        mesh->SetDisplayMode(displayMode);
    mesh->CalcBoundingBox();
    return mesh;
}

// Null is allowed, so InitEdit can pass its whole list of work objects although some stages may
// have left none.
void CCastTelCrownWizardDlg::ShowObject(CQNLObject* object, bool show)
{
    if (object)
        object->SetVisible(show ? 1 : 0);
}

// Makes the search grid as fine as the mesh by using its average edge length. An empty mesh has no
// such length and is left without a grid.
void CCastTelCrownWizardDlg::GridAtEdgeLength(CObjTriMesh& mesh)
{
    if (mesh.GetNumTriangles() == 0)
        return;
    mesh.CalcBoundingBox();
    mesh.UpdateMeshGrid(mesh.GetAverageEdgeLength());
}

// Takes over the wall and makes it the current m_pMinWall. Needs a document; in an edit
// m_pMinWallDone must have been looked up before, since it decides between replacing and adding.
void CCastTelCrownWizardDlg::AddMinimumWall(CObjTriMesh* wall)
{
    m_pMinWall = wall;
    if (m_pEditedObject && m_pMinWallDone) {
        // Replaces the edited element's companion, which goes into the undo step.
        m_pDoc->AddObject(m_pMinWallDone, m_pMinWall, 0);
    } else {
        m_pDoc->AddObject(nullptr, m_pMinWall, 0);
        // Nothing is replaced here, so the new id is noted in the undo step; that lets Cancel's
        // undo take the wall out again.
        m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(m_pMinWall->GetId()));
    }
    m_pMinWall->SetName("MinWallThickness");
    m_pMinWall->SetGroupName("Defined");
    m_pMinWall->SetColor(kInnerColour);
    m_pMinWall->SetDisplayMode(CQNLObject::kTransparent);
    m_pMinWall->CalcBoundingBox();
}

// ---- Opening --------------------------------------------------------------------------------------

void CCastTelCrownWizardDlg::CommonStart()
{
    // The shared start of InitNew and InitEdit. It leaves both tabs on page 0 and the lists
    // without a selection, so the callers set their selections only after it.
    struct Icons {
        CIconButton* button;
        int normal, disabled, place;
    };
    const Icons icons[] = {{&m_btnBack, 552, 548, 0}, {&m_btnNext, 545, 547, 1}, {&m_btnSkip, 558, 559, 0},
                           {&m_btnUndo, 603, 604, 0}, {&m_btnRedo, 602, 605, 1}, {&m_btnDefineArea, 606, 608, 0}};
    for (const Icons& i : icons) {
        i.button->m_nIconId = i.normal;
        i.button->m_nDisabledIconId = i.disabled;
        i.button->m_nIconWidth = i.button->m_nIconHeight = 16;
        i.button->m_nIconPos = i.place;
        i.button->Invalidate();
    }
    // Page 0 stands for m_bAnatomic being true and page 1 for false; InitEdit switches to page 1
    // by that rule.
    m_tabOuterSurface.InsertItem(0, Text(338));
    m_tabOuterSurface.InsertItem(1, Text(339));
    m_tabOuterSurface.SetCurSel(0);
    // Here page 0 stands for m_bAreaReduction being true, page 1 for false.
    m_tabReduction.InsertItem(0, Text(349));
    m_tabReduction.InsertItem(1, Text(350));
    m_tabReduction.SetCurSel(0);
    FillLists();
}

void CCastTelCrownWizardDlg::FillLists()
{
    ResetContent(IDC_TCW_LIBRARY);
    // The two escaped bytes are the registered sign in UTF-8.
    AddString(IDC_TCW_LIBRARY, "VITA PHYSIODENS\xC2\xAE");
    ResetContent(IDC_TCW_TOOTH);
    // Two-digit tooth numbers, quadrant first, without the eighth teeth: 28 entries. The index is
    // 7 * (quadrant - 1) + tooth - 1, so tooth 36 is entry 7 * 2 + 5 = 19. The record stores
    // m_nTooth as this index, not as the tooth number.
    for (const int quadrant : {1, 2, 3, 4})
        for (int tooth = 1; tooth <= 7; ++tooth)
            AddString(IDC_TCW_TOOTH, std::to_string(10 * quadrant + tooth));
    ResetContent(IDC_TCW_ADJUST_MODE);
    // The position in this list is what m_nAdjustMode and the record hold: 0 width, 1 angle, 2
    // segment. Reordering the entries would make stored crowns open with another mode.
    for (const char* mode : {"Width", "Angle", "Segment"})
        AddString(IDC_TCW_ADJUST_MODE, mode);
}

// Notes how the antagonist is shown, for RestoreAntagonistState on closing. Without an object of
// that name, or if it is no mesh, m_pAntagonist becomes null and the noted values stay as they
// were.
void CCastTelCrownWizardDlg::SaveAntagonistState()
{
    m_pAntagonist = m_pDoc ? dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("Antagonist", 0)) : nullptr;
    if (!m_pAntagonist)
        return;
    GridAtEdgeLength(*m_pAntagonist);
    m_fAntagonistTransparency = m_pAntagonist->m_fTransparency;
    m_nAntagonistDisplayMode = m_pAntagonist->GetDisplayMode();
    m_nAntagonistVisible = m_pAntagonist->IsVisible();
}

// Lets the view turn about the centre of the upper part. With no points there is no centre and the
// present rotation point stays; PostNcDestroy puts m_SavedRotationPoint back in either case.
void CCastTelCrownWizardDlg::SetRotationPointToUpperPart()
{
    if (!m_pView || m_UpperPart.GetNumPoints() == 0)
        return;
    m_UpperPart.CalcBoundingBox();
    float centre[3];
    m_UpperPart.GetCenter(centre);
    m_pView->m_OpenGLFunc.SetRotationPoint(centre);
}

// Returns 0 even when the zone lines cannot be computed: the wizard then stays open and shows the
// failure page instead of its first step.
int CCastTelCrownWizardDlg::InitNew()
{
    m_nPage = 0;
    CommonStart();
    for (const TelCrownWizardParameter& p : TelCrownWizardParameters())
        SetDlgItemText(p.id, StrFormat("%.3f", TelCrownWizardDefault(p, m_pApp)));
    SetCurSel(IDC_TCW_LIBRARY, 0);
    m_nLibrary = 0;
    CheckRadioButton(IDC_TCW_AXIS_BUCCAL, IDC_TCW_AXIS_FREE, IDC_TCW_AXIS_FREE);
    CheckRadioButton(IDC_TCW_REGION_CUSPS, IDC_TCW_REGION_COMPLETE, IDC_TCW_REGION_CUSPS);
    EnableDlgItem(IDC_TCW_UNDO, false);
    EnableDlgItem(IDC_TCW_REDO, false);
    if (m_pDoc) {
        m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(true));
        m_pMarginLine = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName("TelCrownPL", 0));
    }

    CObjPtCloud zone1, zone2;
    float h = 0;
    // Starts as a failure, so a missing model or margin line takes the same way as a computation
    // that fails.
    int zones = -1;
    {
        // The block ends the wait cursor before the result is shown, whether that is the failure
        // page or the zone lines.
        CQNLWaitCursor wait;
        if (m_pView)
            m_pView->SetCursorKind(2);
        if (m_pModel && m_pMarginLine)
            zones = m_TelCrown.CalcZoneLines(m_pModel, m_pMarginLine, &m_UpperPart, &m_LowerPart, &zone1, &zone2, &h);
        // Keeps the first zone line as computed, apart from the document's copy m_pZoneLine1; the
        // record stores both. After a failure these lines still run and h is then whatever the
        // computation left, 0 if it never ran.
        m_ZoneLine1Base = zone1;
        SetSliderParameters(h);
        SetDlgItemText(IDC_CROWN_LATERAL_LIMIT, StrFormat("%.3f", h));
        SetDlgItemText(IDC_CROWN_OCCLUSAL_LIMIT, StrFormat("%.3f", 0.0f));
        m_nAdjustMode = 0;
        SetCurSel(IDC_TCW_ADJUST_MODE, 0);
        if (m_pView)
            m_pView->SetCursorKind(0);
    }
    // With m_bZonesValid false PostNcDestroy does not touch the zone line pointers, which are not
    // set on this path.
    if (zones < 0) {
        m_bZonesValid = false;
        FailPage(328, PageFailureCause());
    } else {
        // A result of 0 or more implies that the model and the margin line were both found, so
        // m_pMarginLine and the document need no test here.
        m_pZoneLine1 = AddLineObject(zone1, "ZoneLine1", "Defined", kLineColour);
        m_pZoneLine2 = AddLineObject(zone2, "ZoneLine2", "Defined", kLineColour);
        m_pMarginLine->SetColor(kMarginColour);
        m_pMarginLine->CalcBoundingBox();
        // The first zone line is the occlusal limit and the second the lateral one; both are
        // curves on the upper part.
        m_cpcOcclusalLimit.Attach(m_pZoneLine1, &m_UpperPart, true);
        m_cpcOcclusalLimit.SetCurve(m_pZoneLine1, true);
        m_cpcLateralLimit.Attach(m_pZoneLine2, &m_UpperPart, true);
        m_cpcLateralLimit.SetCurve(m_pZoneLine2, true);
        SetRotationPointToUpperPart();
    }
    // Done after a failure too, because PostNcDestroy restores the antagonist in every case.
    SaveAntagonistState();
    return 0;
}

// Works in two phases: the whole record is read into locals, and only then are members, fields and
// document filled. A return of -1 therefore leaves the document as it was.
int CCastTelCrownWizardDlg::InitEdit()
{
    CQNLObject* edited = m_pEditedObject;
    if (!edited || !m_pDoc)
        return -1;
    // Marks the time during which fields and objects are being filled. Every return after this
    // line must clear it, as the failed read below does.
    m_bLoading = true;
    CQNLWaitCursor wait;

    // Everything the record may hold; nothing reaches the document before the whole record read.
    CObjPtCloud margin, zone1, zone2, wallLine, offsetLine, bandLine, reductionLine;
    CObjTriMesh inner, cap, minWall, outer, library, band, finished, freeformed, reduced, redArea, hull;
    CQNLConstructionRecord::CTelCrownHeader header;
    std::vector<float> bandAngles, minDistances;
    std::vector<CObjTriMesh> history;
    CObjPtCloud offsetMargin, joinVertices, bandBase, bandPoints, zoneBase, crownBorder;
    CObjTriMesh wallMesh, upper, rawOffset, reductionSurface, reductionRegion, innerCopy, lower;
    // The position in this array is the slot in the record and must match the one in WriteRecord.
    // Two entries are easily confused: slot 3, bandPoints, belongs to m_TelCrown.m_BandLine, while
    // slot 11, bandLine, becomes the work object m_pBandLine.
    CObjPtCloud* const lines[CQNLConstructionRecord::kTelCrownPointLists] = {
        &offsetMargin, &joinVertices, &bandBase, &bandPoints, &zone1,    &zone2,        &margin,
        &zoneBase,     &wallLine,     &offsetLine, &crownBorder, &bandLine, &reductionLine};
    // The same rule holds for the meshes: slot 8, for instance, is the raw offset here and
    // &m_RawOffset in WriteRecord.
    CObjTriMesh* const meshes[CQNLConstructionRecord::kTelCrownMeshes] = {
        &wallMesh, &upper,    &inner,      &cap,     &minWall,          &outer,           &library,
        &band,     &rawOffset, &finished,  &freeformed, &reduced,        &redArea,         &reductionSurface,
        &reductionRegion, &hull, &innerCopy, &lower};
    if (edited->m_ConstructionRecord.GetTelescopicCrown(&header, &bandAngles, &minDistances, lines, meshes,
                                                        &history) != CQNLConstructionRecord::kRead) {
        m_bLoading = false;
        return -1;
    }

    // Members of the crown algorithms and of the wizard, in the record's order.
    m_TelCrown.m_BandAngles = bandAngles;
    m_TelCrown.m_OffsetMarginCurve = offsetMargin;
    m_TelCrown.m_JoinVertices = joinVertices;
    m_TelCrown.m_WallMesh = wallMesh;
    m_TelCrown.m_BandBaseLine = bandBase;
    m_TelCrown.m_BandLine = bandPoints;
    // The frame is twelve floats in a row, three per vector: component 1 of vector 2 lands in
    // element 3 * 2 + 1 = 7. WriteRecord uses the same formula the other way round.
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k)
            m_TelCrown.m_ToothFrame[3 * v + k] = header.vectors[v][k];
    m_nHistoryPos = header.ints[0];
    m_FreeformHistory = std::move(history);
    m_bBandSkipped = header.bytes[0] != 0;
    m_MinWallDistances = minDistances;
    m_bAreaReduction = header.bytes[1] != 0;
    m_bAnatomic = header.bytes[2] != 0;
    m_nAdjustMode = header.ints[1];
    m_nLibrary = header.ints[2];
    m_nTooth = header.ints[3];
    // The seven slider values follow the fourteen field values in the same array: the lateral
    // limit is values[14], the band angle values[20].
    const float* sliders = header.values + kRecordFieldCount;
    m_fLateralLimit = sliders[0];
    m_fOcclusalLimit = sliders[1];
    m_fWallAreaHeight = sliders[2];
    m_fOffsetAreaHeight = sliders[3];
    m_fBandHeight = sliders[4];
    m_fBandWidth = sliders[5];
    m_fBandAngle = sliders[6];
    m_ZoneLine1Base = zoneBase;
    m_CrownBorder = crownBorder;
    m_UpperPart = upper;
    m_RawOffset = rawOffset;
    m_ReductionSurface = reductionSurface;
    m_ReductionRegion = reductionRegion;
    m_InnerCrownCopy = innerCopy;
    m_LowerPart = lower;

    // Has to come before the selections below, since it fills the lists and tabs and puts both
    // tabs on page 0.
    CommonStart();
    if (!m_bAnatomic)
        m_tabOuterSurface.SetCurSel(1);
    if (!m_bAreaReduction)
        m_tabReduction.SetCurSel(1);
    // The stored values, never the "CASTCONST" defaults.
    const int* recordIds = RecordFieldIds();
    for (int i = 0; i < kRecordFieldCount; ++i)
        SetDlgItemText(recordIds[i], StrFormat("%.3f", header.values[i]));
    const std::pair<int, float> sliderFields[] = {
        {IDC_CROWN_LATERAL_LIMIT, m_fLateralLimit}, {IDC_CROWN_OCCLUSAL_LIMIT, m_fOcclusalLimit},
        {IDC_TCW_WALL_HEIGHT, m_fWallAreaHeight},   {IDC_TCW_OFFSET_HEIGHT, m_fOffsetAreaHeight},
        {IDC_TCW_BAND_HEIGHT, m_fBandHeight},       {IDC_TCW_BAND_WIDTH, m_fBandWidth},
        {IDC_TCW_BAND_ANGLE, m_fBandAngle}};
    for (const auto& [id, value] : sliderFields)
        SetDlgItemText(id, StrFormat("%.3f", value));
    SetCurSel(IDC_TCW_LIBRARY, m_nLibrary);
    SetCurSel(IDC_TCW_TOOTH, m_nTooth);
    CheckRadioButton(IDC_TCW_AXIS_BUCCAL, IDC_TCW_AXIS_FREE, IDC_TCW_AXIS_FREE);
    CheckRadioButton(IDC_TCW_REGION_CUSPS, IDC_TCW_REGION_COMPLETE, IDC_TCW_REGION_CUSPS);
    SetCurSel(IDC_TCW_ADJUST_MODE, m_nAdjustMode);
    const int snapshots = static_cast<int>(m_FreeformHistory.size());
    // The position counts snapshots from 1. With three snapshots, position 3 allows undo only,
    // position 2 both and position 1 redo only, as the first snapshot has none before it. An empty
    // history disables both buttons.
    EnableDlgItem(IDC_TCW_REDO, snapshots > 0 && m_nHistoryPos < snapshots);
    EnableDlgItem(IDC_TCW_UNDO, snapshots > 0 && m_nHistoryPos >= 2);
    SetSliderParameters(m_fLateralLimit);

    m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(false));
    // A crown can be reopened without its model; the draw cap below then falls back to the inner
    // crown's colour. The model's grid is three times coarser than the one GridAtEdgeLength gives.
    if (m_pModel && m_pModel->GetNumTriangles() > 0) {
        m_pModel->CalcBoundingBox();
        m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    }
    // Locks the old element and its companions while the wizard works on their replacement;
    // PostNcDestroy releases the same three.
    edited->m_nEditLock = 1;
    // Must precede AddMinimumWall, which replaces this companion if there is one and otherwise
    // adds a second wall beside it.
    m_pMinWallDone = m_pDoc->m_Objects.FindPartner("MinWallThicknessDone", edited);
    m_pGapNoGo = m_pDoc->m_Objects.FindPartner("GapNoGo", edited);
    for (CQNLObject* partner : {m_pMinWallDone, m_pGapNoGo})
        if (partner)
            partner->m_nEditLock = 1;

    // The work objects back in the document, hidden unless said.
    m_pMarginLine = AddLineObject(margin, "TelCrownPL", "Defined", kMarginColour);
    m_pZoneLine1 = AddLineObject(zone1, "ZoneLine1", "Defined", kLineColour);
    m_pZoneLine2 = AddLineObject(zone2, "ZoneLine2", "Defined", kLineColour);
    m_pWallAreaLine = AddLineObject(wallLine, "", "", kLineColour);
    m_pOffsetAreaLine = AddLineObject(offsetLine, "", "", kLineColour);
    for (CQNLObject* line : std::initializer_list<CQNLObject*>{m_pZoneLine1, m_pZoneLine2, m_pWallAreaLine, m_pOffsetAreaLine})
        ShowObject(line, false);
    // A record without band points leaves m_pBandLine null.
    if (bandLine.GetNumPoints() > 0) {
        m_pBandLine = AddLineObject(bandLine, "", "", kLineColour);
        ShowObject(m_pBandLine, false);
        // The band line is a curve on the raw offset, so that mesh gets its grid before the curve
        // is attached to it.
        GridAtEdgeLength(m_RawOffset);
        m_cpcBandLine.Attach(m_pBandLine, &m_RawOffset, true);
        m_cpcBandLine.SetCurve(m_pBandLine, true);
    }
    if (reductionLine.GetNumPoints() > 0) {
        m_pReductionLine = AddLineObject(reductionLine, "TelCrownRedArea", "Defined", kLineColour);
        ShowObject(m_pReductionLine, false);
    }
    // The meshes read are locals, so each goes to the document as a copy on the heap.
    m_pInnerCrown = AddMeshObject(new CObjTriMesh(inner), "InnerCrown", "Defined", kInnerColour, CQNLObject::kTransparent);
    // The cap is shown like the model it stands in for; without a model it keeps its own display
    // mode.
    m_pDrawCap = AddMeshObject(new CObjTriMesh(cap), "DrawCap", "Calculated", m_pModel ? m_pModel->GetColor() : kInnerColour,
                               m_pModel ? m_pModel->GetDisplayMode() : -1);
    // From here on the document is changed within the undo step: the old companion is replaced,
    // and Cancel must undo that.
    AddMinimumWall(new CObjTriMesh(minWall));
    m_pOuterCrown = AddMeshObject(new CObjTriMesh(outer), "Outer Crown", "CastConstCrown", kCrownColour, -1);
    GridAtEdgeLength(*m_pOuterCrown);
    // Adds a mesh only if the record holds triangles for it. For a stage that was not used it
    // gives null, which WriteRecord, ShowObject and PostNcDestroy all meet again.
    const auto storedMesh = [&](CObjTriMesh& mesh, const char* name, const char* group, int colour, int mode) {
        return mesh.GetNumTriangles() > 0 ? AddMeshObject(new CObjTriMesh(mesh), name, group, colour, mode) : nullptr;
    };
    m_pLibraryCrown = storedMesh(library, "Library Crown", "CastConstCrown", kCrownColour, -1);
    m_pLingualBand = storedMesh(band, "Lingual Band", "CastConstCrown", kCrownColour, -1);
    m_pFreeFormedCrown = storedMesh(freeformed, "FreeFormedCrown", "CastConstCrown", kCrownColour, -1);
    m_pReducedCrown = storedMesh(reduced, "ReducedCrown", "CastConstCrown", kCrownColour, -1);
    m_pRedArea = storedMesh(redArea, "DrawRedArea", "", kRedAreaColour, CQNLObject::kGouraud);
    m_pTranspaHull = storedMesh(hull, "TranspaHull", "CastConstCrown", kCrownColour, CQNLObject::kTransparent);
    for (CQNLObject* mesh : std::initializer_list<CQNLObject*>{m_pInnerCrown, m_pDrawCap, m_pMinWall, m_pOuterCrown, m_pLibraryCrown,
                             m_pLingualBand, m_pFreeFormedCrown, m_pReducedCrown, m_pRedArea, m_pTranspaHull})
        ShowObject(mesh, false);

    // These grids must be there before the limit curves are attached: the zone lines lie on the
    // upper part, the wall and offset area lines on the inner crown.
    GridAtEdgeLength(m_UpperPart);
    GridAtEdgeLength(*m_pInnerCrown);
    m_cpcOcclusalLimit.Attach(m_pZoneLine1, &m_UpperPart, true);
    m_cpcOcclusalLimit.SetCurve(m_pZoneLine1, true);
    m_cpcLateralLimit.Attach(m_pZoneLine2, &m_UpperPart, true);
    m_cpcLateralLimit.SetCurve(m_pZoneLine2, true);
    m_cpcWallAreaLimit.Attach(m_pWallAreaLine, m_pInnerCrown, true);
    m_cpcWallAreaLimit.SetCurve(m_pWallAreaLine, true);
    m_cpcOffsetAreaLimit.Attach(m_pOffsetAreaLine, m_pInnerCrown, true);
    m_cpcOffsetAreaLimit.SetCurve(m_pOffsetAreaLine, true);
    SetRotationPointToUpperPart();
    SaveAntagonistState();
    m_bZonesValid = true;
    // An edited crown does not start at page 0 as a new one does: an anatomic crown opens on page
    // 6, any other on page 3.
    m_nPage = m_bAnatomic ? 6 : 3;
    m_bLoading = false;
    return 0;
}

// ---- Finish ---------------------------------------------------------------------------------------

const int* CCastTelCrownWizardDlg::RecordFieldIds()
{
    // The fourteen values of the record's head in its order.
    static const int ids[kRecordFieldCount] = {
        IDC_CROWN_SPACING_LATERAL, IDC_CROWN_SPACING_TRANSITIONAL, IDC_CROWN_SPACING_OCCLUSAL,
        IDC_CROWN_SPACING_ADDITIONAL, IDC_TCW_WALL_GENERAL, IDC_TCW_WALL_MARGIN, IDC_TCW_OFFSET_GENERAL,
        IDC_TCW_OFFSET_MARGIN, IDC_TCW_DEPTH, IDC_TCW_RED_OCCLUSAL, IDC_TCW_RED_LINGUAL, IDC_TCW_RED_MESIAL,
        IDC_TCW_RED_DISTAL, IDC_TCW_RED_LABIAL};
    // InitEdit and WriteRecord both index the record's values through this list. The labial
    // reduction stands last here although the constructor names it before the lingual one; a
    // changed order would put the values of stored crowns into the wrong fields.
    return ids;
}

// Gathers fields, members and work objects into the record of m_pFinalCrown, which must not be
// null. It reads the dialog's controls, so the window must still exist.
void CCastTelCrownWizardDlg::WriteRecord()
{
    CQNLConstructionRecord::CTelCrownHeader header;
    const int* recordIds = RecordFieldIds();
    for (int i = 0; i < kRecordFieldCount; ++i) {
        // Set anew for each field, so that a field which gives no number stores 0 and not the
        // value of the one before.
        float value = 0;
        GetDlgItemFloat(recordIds[i], value);
        header.values[i] = value;
    }
    // In the order in which InitEdit takes them out again; they fill values[14] to values[20].
    const float sliders[7] = {m_fLateralLimit, m_fOcclusalLimit, m_fWallAreaHeight, m_fOffsetAreaHeight,
                              m_fBandHeight,   m_fBandWidth,     m_fBandAngle};
    for (int i = 0; i < 7; ++i)
        header.values[kRecordFieldCount + i] = sliders[i];
    header.ints[0] = m_nHistoryPos;
    header.ints[1] = m_nAdjustMode;
    header.ints[2] = m_nLibrary;
    header.ints[3] = m_nTooth;
    header.bytes[0] = m_bBandSkipped ? 1 : 0;
    header.bytes[1] = m_bAreaReduction ? 1 : 0;
    header.bytes[2] = m_bAnatomic ? 1 : 0;
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k)
            header.vectors[v][k] = m_TelCrown.m_ToothFrame[3 * v + k];
    // The slots must agree with the lines array in InitEdit. Pointers of stages that were not
    // used, such as m_pBandLine, can be null here.
    const CObjPtCloud* const lines[CQNLConstructionRecord::kTelCrownPointLists] = {
        &m_TelCrown.m_OffsetMarginCurve, &m_TelCrown.m_JoinVertices, &m_TelCrown.m_BandBaseLine,
        &m_TelCrown.m_BandLine, m_pZoneLine1, m_pZoneLine2, m_pMarginLine, &m_ZoneLine1Base, m_pWallAreaLine,
        m_pOffsetAreaLine, &m_CrownBorder, m_pBandLine, m_pReductionLine};
    const CObjTriMesh* const meshes[CQNLConstructionRecord::kTelCrownMeshes] = {
        &m_TelCrown.m_WallMesh, &m_UpperPart, m_pInnerCrown, m_pDrawCap, m_pMinWall, m_pOuterCrown,
        m_pLibraryCrown, m_pLingualBand, &m_RawOffset, m_pFinalCrown, m_pFreeFormedCrown, m_pReducedCrown,
        m_pRedArea, &m_ReductionSurface, &m_ReductionRegion, m_pTranspaHull, &m_InnerCrownCopy, &m_LowerPart};
    m_pFinalCrown->m_ConstructionRecord.SetTelescopicCrown(header, &m_TelCrown.m_BandAngles, &m_MinWallDistances,
                                                          lines, meshes, &m_FreeformHistory);
}

// Turns the work result into the lasting element with its companions, then closes the wizard.
// Without a document or a final crown it does nothing and the wizard stays open.
void CCastTelCrownWizardDlg::Finish()
{
    if (!m_pDoc || !m_pFinalCrown)
        return;
    // The values entered are written back to the application, also when an existing crown was
    // edited; InitNew passes the same object to the lookup of its defaults.
    if (m_pApp)
        for (const TelCrownWizardParameter& p : TelCrownWizardParameters())
            GetDlgItemFloat(p.id, m_pApp->*p.key);
    CObjTriMesh* element = m_pFinalCrown;
    if (m_pEditedObject) {
        // Replaces the edited element in the document, so that the crown does not appear twice.
        m_pDoc->AddObject(m_pEditedObject, element, 0);
    } else {
        m_pDoc->AddObject(nullptr, element, 0);
        m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(element->GetId()));
    }
    element->SetName("Telescopic Crown");
    element->SetGroupName("CastConst");
    element->SetColor(kCrownColour);
    // The wall stays in the document as a hidden companion. InitEdit looks for it under exactly
    // this new name.
    if (m_pMinWall) {
        m_pMinWall->SetVisible(0);
        m_pMinWall->SetColor(kMinWallDoneColour);
        m_pMinWall->SetName("MinWallThicknessDone");
    }
    // Owned here until the computation has succeeded: on failure the mesh is freed and gapNoGo
    // stays null, on success the document takes it over.
    auto gap = std::make_unique<CObjTriMesh>();
    CObjTriMesh* gapNoGo = nullptr;
    if (m_pMinWall && m_TelCrown.CreateGapNoGo(m_pMinWall, &m_InnerCrownCopy, gap.get()) == 0) {
        gapNoGo = gap.release();
        // An edited crown may have been finished without this companion, and then it is added as
        // new.
        if (m_pEditedObject && m_pGapNoGo) {
            m_pDoc->AddObject(m_pGapNoGo, gapNoGo, 0);
        } else {
            m_pDoc->AddObject(nullptr, gapNoGo, 0);
            m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(gapNoGo->GetId()));
        }
        gapNoGo->SetName("GapNoGo");
        gapNoGo->SetGroupName("Defined");
        gapNoGo->SetVisible(0);
        gapNoGo->CalcBoundingBox();
    }
    // A tag no object of the document carries yet: crowns finished within one second must not
    // share their companions.
    const std::string tag = NewLinkTag(m_pDoc->m_Objects);
    // The common tag ties the crown to its companions; a companion that was not made is skipped.
    for (CQNLObject* o : std::initializer_list<CQNLObject*>{element, m_pMinWall, gapNoGo})
        if (o)
            o->SetLinkTag(tag);
    // Without a selection the list gives -1, which is raised to 0, the width mode. This has to
    // come before WriteRecord, which stores the member.
    m_nAdjustMode = std::max(0, GetCurSel(IDC_TCW_ADJUST_MODE));
    // Needs m_pFinalCrown and m_pMinWall, so it must come before both are cleared below.
    WriteRecord();
    element->CalcBoundingBox();
    element->BuildReducedMesh(0.02f, false);
    // Clearing the two pointers is what keeps the crown and its wall: PostNcDestroy removes every
    // work object still named by a member.
    m_pFinalCrown = nullptr;
    m_pMinWall = nullptr;
    m_pDoc->SetModifiedFlag(true);
    m_pDoc->ShowModelAndConstruction();
    // Saved only now, when names, tags, visibility and the record are complete.
    m_pDoc->AutoSave();
    // Must stay last, because the wizard no longer exists when this call returns.
    DestroyWindow();
}

// ---- Closing ---------------------------------------------------------------------------------------

bool CCastTelCrownWizardDlg::CanClose(int closeNow)
{
    // Asks once whether to give up the work. With closeNow it also destroys the window, and
    // removing the work objects is then left to PostNcDestroy; otherwise it only reports the
    // answer and the caller closes.
    if (m_bAbortConfirmed)
        return true;
    if (AfxMessageBox(Text(327), MB_YESNO) != IDYES)
        return false;
    if (closeNow) {
        m_bAbortConfirmed = true;
        DestroyWindow();
    }
    return true;
}

// Left empty so that Enter or a default OK does not close the dialog; the wizard ends through
// Finish, Cancel or closing.
void CCastTelCrownWizardDlg::OnOK() {}

void CCastTelCrownWizardDlg::OnCancel()
{
    // Passes 0 because UndoAndClose destroys the window itself; with closeNow set the wizard would
    // already be gone when that call is made.
    if (!CanClose(0))
        return;
    UndoAndClose();
}

void CCastTelCrownWizardDlg::UndoAndClose()
{
    if (m_pDoc) {
        // Undo brings back a replaced companion and takes out the new wall; Clear then drops the
        // history, so that the cancelled step cannot be brought back.
        m_pDoc->m_Undo.Undo();
        m_pDoc->m_Undo.Clear();
    }
    // The undo may have deleted the wall, and PostNcDestroy would otherwise read the id of an
    // object that is gone.
    m_pMinWall = nullptr;
    if (m_pDoc)
        m_pDoc->ShowModelAndConstruction();
    DestroyWindow();
}

// The common end of finishing, cancelling and closing: it releases the locks, removes the work
// objects that are left, puts the view back and lets the base end the wizard.
void CCastTelCrownWizardDlg::PostNcDestroy()
{
    if (m_pEditedObject)
        for (CQNLObject* o : {m_pEditedObject, m_pMinWallDone, m_pGapNoGo})
            if (o)
                o->m_nEditLock = 0;
    if (m_pDoc) {
        CQNLDataStructure& objects = m_pDoc->m_Objects;
        // Comparing the pointer as well as the id makes sure that no other object found under that
        // id is deleted.
        const auto remove = [&objects](CQNLObject* o) {
            // Only an object still in the document (Cancel's undo may have taken it already).
            if (o && objects.FindById(o->GetId()) == o)
                objects.DeleteById(o->GetId());
        };
        // The margin line goes after a finish too; its copy in the record is what InitEdit
        // restores.
        remove(m_pMarginLine);
        if (m_bZonesValid) {
            remove(m_pZoneLine1);
            remove(m_pZoneLine2);
        }
        // After Finish the final crown and the minimum wall are null in this list and so stay in
        // the document.
        for (CQNLObject* o : std::initializer_list<CQNLObject*>{m_pInnerCrown, m_pDrawCap, m_pWallAreaLine, m_pOffsetAreaLine,
                              m_pLibraryCrown, m_pLingualBand, m_pBandLine, m_pOuterCrown, m_pMinWall, m_pFinalCrown,
                              m_pFreeFormedCrown, m_pReducedCrown, m_pRedArea, m_pReductionLine, m_pTranspaHull})
            remove(o);
        // A final mesh that never reached the document is the wizard's own.
        if (m_pFinalCrown && objects.FindById(m_pFinalCrown->GetId()) != m_pFinalCrown)
            delete m_pFinalCrown;
    }
    m_pFinalCrown = nullptr;
    if (m_pView)
        m_pView->EndInteractionState(true);
    if (m_pDoc)
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
    RestoreAntagonistState();
    m_nPage = -1;
    if (m_pView)
        m_pView->m_OpenGLFunc.SetRotationPoint(m_SavedRotationPoint);
    SetOcclusionState(0);
    UpdateViews();
    // The wizard is gone once the base has run: what follows uses no member.
    CQNLDoc* const doc = m_pDoc;
    // Set by RedrawMarginLine: once the wizard is gone, the document starts the telescopic crown
    // command afresh.
    const bool redraw = m_bRedrawMarginLine;
    CInteractionDlg::PostNcDestroy();
    if (redraw && doc)
        doc->OnTelescopicCrown();
}

void CCastTelCrownWizardDlg::RedrawMarginLine()
{
    // Only a new crown can go back to drawing its margin line, and only where this was offered;
    // otherwise the call does nothing.
    if (m_pEditedObject || !m_bRedrawOffered)
        return;
    // Keeps CanClose from asking whether to abort, as the user has already chosen to leave the
    // wizard.
    m_bAbortConfirmed = true;
    // Must be set before UndoAndClose, which runs PostNcDestroy, where the flag is read, and does
    // not return to a living wizard.
    m_bRedrawMarginLine = true;
    UndoAndClose();
}
