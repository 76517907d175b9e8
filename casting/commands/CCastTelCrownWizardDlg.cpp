/*
 * Connects the wizard's controls to its handler methods, attaches the control members to their
 * dialog ids and registers the function that opens the wizard. The constructor only records
 * handlers; the members are attached later, when OnInitDialog calls DoDataExchange. The opener
 * creates the dialog on the heap, hands it the object to edit and keeps no pointer to it once
 * Create succeeds.
 */
#include "casting/commands/CCastTelCrownWizardDlg.h"

#include "app/CQNLApp.h"
#include "app/CQNLCommandRows.h"
#include "app/CQNLDoc.h"
#include "app/CQNLToolEntryPoints.h"
#include "app/CQNLView.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"

// The handlers capture this, so the dialog must stay at one address while its controls can fire.
// The parent argument is ignored.
CCastTelCrownWizardDlg::CCastTelCrownWizardDlg(CQNLDialog* /*parent*/) : CInteractionDlg(kTemplateId)
{
    // Steps.
    OnClicked(IDC_TCW_BACK, [this] { OnBack(); });
    OnClicked(IDC_TCW_NEXT, [this] { OnNext(); });
    // Parameters.
    for (const int id : {IDC_CROWN_SPACING_LATERAL, IDC_CROWN_SPACING_TRANSITIONAL, IDC_CROWN_SPACING_OCCLUSAL,
                         IDC_CROWN_SPACING_ADDITIONAL})
        OnEditChange(id, [this] { OnSpacingChange(); });
    // The fields of a group share one handler that gets no control id, so it has to read the
    // fields itself to learn which one changed.
    for (const int id : {IDC_TCW_WALL_GENERAL, IDC_TCW_WALL_MARGIN})
        OnEditChange(id, [this] { OnWallThicknessChange(); });
    for (const int id : {IDC_TCW_OFFSET_GENERAL, IDC_TCW_OFFSET_MARGIN})
        OnEditChange(id, [this] { OnOffsetThicknessChange(); });
    for (const int id : {IDC_TCW_BAND_WIDTH, IDC_TCW_BAND_ANGLE, IDC_TCW_BAND_HEIGHT})
        OnEditChange(id, [this] { OnBandValueChange(); });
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

// Attaches members to controls and, despite its name, moves no values between fields and members.
// It needs the dialog's controls to exist, so OnInitDialog calls it after the base class's
// initialisation.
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

// Lets callers use plain int ids. A negative id is not rejected: -1 would reach QnlLoadString as
// the largest unsigned value.
std::string CCastTelCrownWizardDlg::Text(int stringId)
{
    return QnlLoadString(static_cast<unsigned>(stringId));
}

// Without a document there are no views to refresh, and the call does nothing.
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
    // The document passed to the opener is not used; only the edited object is taken from the
    // request.
    CQNLToolEntryPoints::Get().Register(EQnlTool::kTelCrownWizard, [](CQNLDoc&, const CQNLToolRequest& request) {
        auto* dlg = new CCastTelCrownWizardDlg;
        // Set before Create, so that code run while the window is being created can already see
        // which object is edited.
        dlg->m_pEditedObject = request.edited;
        // Deletes only on failure. After a successful Create the dialog is in use and must not be
        // deleted here.
        if (!dlg->Create(CCastTelCrownWizardDlg::kTemplateId))
            delete dlg;
    });
}

// Its constructor hands the function over during static initialisation; nothing else in this
// source calls it.
const CQNLCommandSource kTelCrownWizardOpener(RegisterTelCrownWizardOpener);

} // namespace

// ---- Opening, finishing and closing --------------------------------------------------------------

void CCastTelCrownWizardDlg::CommonStart() {}
int CCastTelCrownWizardDlg::InitNew() { return 0; }
int CCastTelCrownWizardDlg::InitEdit() { return 0; }
void CCastTelCrownWizardDlg::Finish() {}
bool CCastTelCrownWizardDlg::CanClose(int) { return true; }
void CCastTelCrownWizardDlg::OnOK() {}
// Destroys the window directly, without asking CanClose first.
void CCastTelCrownWizardDlg::OnCancel() { DestroyWindow(); }
void CCastTelCrownWizardDlg::PostNcDestroy() { CInteractionDlg::PostNcDestroy(); }
// Null means that no line was added, so a caller must test the result before using it.
CObjPtCloud* CCastTelCrownWizardDlg::AddLineObject(const CObjPtCloud&, const std::string&, const std::string&, int)
{
    return nullptr;
}
// The passed mesh is neither stored nor deleted, so after the null result it still belongs to the
// caller.
CObjTriMesh* CCastTelCrownWizardDlg::AddMeshObject(CObjTriMesh*, const std::string&, const std::string&, int, int)
{
    return nullptr;
}
void CCastTelCrownWizardDlg::ShowObject(CQNLObject*, bool) {}
