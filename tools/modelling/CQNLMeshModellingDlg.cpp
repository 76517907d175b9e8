// The mesh-modelling tool: set-up, the operation buttons, the edits, the two-slot history, the
// keys, OK, Cancel, the end of the window and the tool entry of Finalize Casting and Edit
// Contact Points.
#include "tools/modelling/CQNLMeshModellingDlg.h"

#include <algorithm>
#include <cstdio>

#include "analysis/parts/QnlPiecesOfNoVolume.h"
#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLCommandTable.h"
#include "app/document/CQNLDoc.h"
#include "app/document/CastingPartsCheck.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"

namespace {

constexpr int kHoleTriangles = 100;
// Loose parts of fewer triangles are specks, not parts of the casting: a ball of 1 mm meshed at
// the tool's voxel size has several hundred.
constexpr int kSpeckTriangles = 200;

// The name of the command the user chose: Edit Contact Points (mode 1) shares the dialog of
// Finalize Casting.
std::string StepName(int mode)
{
    return mode == 1 ? QnlCommandEntryText(33691) : QnlLoadString(293);
}

} // namespace

CQNLMeshModellingDlg::CQNLMeshModellingDlg() : CQNLMeshModellingDlg(IDD) {}

CQNLMeshModellingDlg::CQNLMeshModellingDlg(int templateId) : CInteractionDlg(templateId)
{
    m_bWheelToView = true; // the wheel over the window acts as over the view
    m_PickPoint.state = -1;
    m_PreviousOperationPoint.state = -1;
    OnClicked(IDC_MM_ADD_MATERIAL, [this] { OnAddMaterial(); });
    OnClicked(IDC_MM_REMOVE_MATERIAL, [this] { OnRemoveMaterial(); });
    OnClicked(IDC_MM_SMOOTHING, [this] { OnSmoothing(); });
    OnClicked(IDC_MM_APPLY_THICKNESS, [this] { OnApplyThickness(); });
    OnClicked(IDC_MM_STEP_BACK, [this] { OnStepBack(); });
    OnClicked(IDC_MM_STEP_FORWARD, [this] { OnStepForward(); });
}

CQNLMeshModellingDlg::~CQNLMeshModellingDlg() = default;

void CQNLMeshModellingDlg::SetStatus(unsigned stringId, int pane) const
{
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(stringId), pane);
}

void CQNLMeshModellingDlg::Redraw() const
{
    if (m_pView)
        m_pView->Redraw();
}

bool CQNLMeshModellingDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (!m_pDoc || !m_pElement)
        return true;
    CQNLWaitCursor wait;
    if (m_pApp && m_pApp->m_nStoreDimensions != 0) {
        m_fRadius = m_pApp->m_fDefFinRad;
        m_fDepth = m_pApp->m_fDefFinDepth;
        m_nIntensity = static_cast<int>(m_pApp->m_fDefFinIntensity + 0.1f);
    } else {
        m_fRadius = 1.5f;
        m_fDepth = 0.5f;
        m_nIntensity = 50;
    }
    SetDlgItemText(IDC_MM_RADIUS, StrFormat("%3.2f", m_fRadius));
    SetDlgItemText(IDC_MM_DEPTH, StrFormat("%3.2f", m_fDepth));
    SetDlgItemText(IDC_MM_PENETRATION, "0.2");
    if (m_nMode == 1) {
        SetWindowText(QnlLoadString(369));
    } else {
        // No penetration row: the buttons move up by one row and the dialog gets shorter.
        for (int id : {int(IDC_MM_PENETRATION), int(IDC_MM_PENETRATION_LABEL), int(IDC_MM_PENETRATION_UNIT)}) {
            EnableDlgItem(id, false);
            ShowDlgItem(id, false);
        }
        const int shift = GetDlgItemRect(IDC_MM_PENETRATION).top - GetDlgItemRect(IDC_MM_DEPTH).top;
        for (int id : {int(IDC_MM_STEP_BACK), int(IDC_MM_STEP_FORWARD), int(IDOK), int(IDCANCEL)}) {
            CQNLRect r = GetDlgItemRect(id);
            r.Offset(0, -shift);
            MoveDlgItem(id, r);
        }
        int left, top, right, bottom;
        GetWindowRect(left, top, right, bottom);
        MoveWindow(left, top, right - left, bottom - top - shift);
    }
    // The undo step is named for the command the user chose: Edit Contact Points shares the
    // dialog (and its caption's string) with Finalize Casting.
    m_pDoc->m_Undo.Begin(StepName(m_nMode));
    m_pWorkingMesh = new CObjTriMesh;
    m_pDoc->AddObject(m_pElement, m_pWorkingMesh, 0);
    m_nSavedDisplayMode = m_pWorkingMesh->GetDisplayMode();
    m_pWorkingMesh->SetDisplayMode(CQNLObject::kFlat);

    SetStatus(291);
    {
        CObjTriMesh element(*m_pElement);
        element.CalcBoundingBox();
        element.CalcNormals();
        // A volume that cannot be built leaves the element's own surface to work on.
        if (m_Volume.ScanConvert(&element, kVoxelSize) != 0 || !RemeshWorkingMesh()) {
            m_pWorkingMesh->Swap(&element);
            m_pWorkingMesh->CalcBoundingBox();
            m_pWorkingMesh->CalcNormals();
        }
    }
    {
        const int timer = m_pMonitor->StartTimer();
        BuildInwardVolume(m_pWorkingMesh, &m_CastingInnerVolume, kVoxelSize, 2.0f * m_pElement->GetAverageEdgeLength());
        m_pMonitor->LogElapsed(timer, "*** MinusVol");
    }
    m_StepMeshes[0] = *m_pWorkingMesh;
    m_StepVolumes[0] = m_Volume;
    m_nStepIndex = 1;
    m_bStepsConsistent = 1;
    RefreshPickMesh();
    m_nMeshState = kRebuilt;

    for (const char* name : {"RetentionOffset", "GapNoGo"})
        for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->m_nEditLock == 0 && o->GetName() == name)
                if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
                    m_NoGoObjects.push_back(mesh);
    if (m_pModel) {
        m_pModel->UpdateMeshGrid(m_pModel->GetAverageEdgeLength());
        m_pModel->UpdateEdges();
        m_pFixedModel = m_pDoc->m_Objects.FindByName("FixedModel", 0);
        const int timer = m_pMonitor->StartTimer();
        BuildInwardVolume(m_pModel, &m_ModelInnerVolume, kVoxelSize, 2.0f * m_pModel->GetAverageEdgeLength());
        m_pMonitor->LogElapsed(timer, "*** m_MinusModel");
    } else {
        EnableDlgItem(IDC_MM_APPLY_THICKNESS, false);
    }
    SetStatus(201);
    BuildBrushCircle();

    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetGroupName() == "CastConst" && o != m_pWorkingMesh && o != m_pModel) {
            m_OtherElements.push_back(o);
            m_SavedDisplayModes.push_back(o->GetDisplayMode());
            m_SavedVisibility.push_back(o->IsVisible());
            o->SetVisible(0);
        }
    m_nToggleCounter = 0;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->m_nEditLock == 0 && o->GetName() == "MinWallThicknessDone")
            o->SetVisible(1);
    m_nActive = 0;

    m_HelpTexts.clear();
    if (!m_OtherElements.empty())
        m_HelpTexts.push_back(QnlLoadString(294));
    for (unsigned id : {207u, 208u, 288u})
        m_HelpTexts.push_back(QnlLoadString(id));
    SetStatus(289, 1);
    m_pDoc->UpdateAllViews(1);
    EnableDlgItem(IDC_MM_STEP_BACK, false);
    EnableDlgItem(IDC_MM_STEP_FORWARD, false);
    CheckRadioButton(IDC_MM_ADD_MATERIAL, IDC_MM_APPLY_THICKNESS, IDC_MM_ADD_MATERIAL);
    OnAddMaterial();
    return true;
}

void CQNLMeshModellingDlg::RefreshPickMesh()
{
    if (!m_pWorkingMesh)
        return;
    m_PickMesh = *m_pWorkingMesh;
    const float edge = m_PickMesh.GetAverageEdgeLength();
    m_PickMesh.CalcBoundingBox();
    m_PickMesh.UpdateMeshGrid(edge);
    m_PickMesh.BuildEdges();
    m_pPickTarget = &m_PickMesh;
}

// ---- Operations ---------------------------------------------------------------------------

void CQNLMeshModellingDlg::ChooseOperation(int operation)
{
    m_nOperation = operation;
    if (operation == kSmoothing) {
        SetDlgItemText(IDC_MM_DEPTH_LABEL, QnlLoadString(220));
        SetDlgItemText(IDC_MM_DEPTH_UNIT, QnlLoadString(219));
        SetDlgItemText(IDC_MM_DEPTH, StrFormat("%d", m_nIntensity));
        if (m_nMeshState == kInitial || m_nMeshState == kVolumeEdited)
            MeshFromVolume();
        return;
    }
    SetDlgItemText(IDC_MM_DEPTH_LABEL, QnlLoadString(operation == kApplyThickness ? 206 : 205));
    SetDlgItemText(IDC_MM_DEPTH_UNIT, QnlLoadString(218));
    SetDlgItemText(IDC_MM_DEPTH, StrFormat("%3.2f", m_fDepth));
    if (m_nMeshState == kInitial || m_nMeshState == kMeshSmoothed)
        VolumeFromMesh();
}

void CQNLMeshModellingDlg::OnAddMaterial() { ChooseOperation(kAddMaterial); }
void CQNLMeshModellingDlg::OnRemoveMaterial() { ChooseOperation(kRemoveMaterial); }
void CQNLMeshModellingDlg::OnSmoothing() { ChooseOperation(kSmoothing); }
void CQNLMeshModellingDlg::OnApplyThickness() { ChooseOperation(kApplyThickness); }

int CQNLMeshModellingDlg::ConvertWorkingMesh()
{
    CCastMeshHealing().HealMesh(m_pWorkingMesh, 1, 0, kHoleTriangles);
    m_pWorkingMesh->CalcBoundingBox();
    m_pWorkingMesh->CalcNormals();
    CObjTriMesh copy(*m_pWorkingMesh);
    return m_Volume.ScanConvert(&copy, kVoxelSize);
}

void CQNLMeshModellingDlg::SetWorkingGeometry(const CObjTriMesh& mesh)
{
    CObjTriMesh copy(mesh);
    m_pWorkingMesh->Swap(&copy);
    m_pWorkingMesh->CalcBoundingBox();
    m_pWorkingMesh->CalcNormals();
}

bool CQNLMeshModellingDlg::RemeshWorkingMesh()
{
    CObjTriMesh meshed;
    if (m_Volume.MeshDualMC(&meshed, true) != 0 || meshed.m_Triangles.empty())
        return false;
    m_pWorkingMesh->Swap(&meshed);
    m_pWorkingMesh->CalcBoundingBox();
    m_pWorkingMesh->CalcNormals();
    return true;
}

void CQNLMeshModellingDlg::VolumeFromMesh()
{
    CQNLWaitCursor wait;
    SetStatus(291);
    if (ConvertWorkingMesh() == 0)
        RemeshWorkingMesh();
    m_StepVolumes[1 - m_nStepIndex] = m_Volume;
    m_StepMeshes[1 - m_nStepIndex] = *m_pWorkingMesh;
    m_bStepsConsistent = 0;
    RefreshPickMesh();
    m_nMeshState = kRebuilt;
    SetStatus(201);
}

void CQNLMeshModellingDlg::MeshFromVolume()
{
    CQNLWaitCursor wait;
    RemeshWorkingMesh();
    m_StepMeshes[1 - m_nStepIndex] = *m_pWorkingMesh;
    m_bStepsConsistent = 0;
    RefreshPickMesh();
    m_nMeshState = kRebuilt;
}

// ---- Edits --------------------------------------------------------------------------------

void CQNLMeshModellingDlg::OnEditFocusLost(int id)
{
    if (id == IDC_MM_RADIUS)
        OnKillFocusRadius();
    else if (id == IDC_MM_DEPTH)
        OnKillFocusDepth();
}

void CQNLMeshModellingDlg::OnKillFocusRadius()
{
    float lo, hi;
    RadiusLimits(lo, hi);
    // A radius outside the brush's limits takes the nearest limit (the field and the status
    // bar show it); text without a number is refused and keeps the radius.
    double taken = m_fRadius;
    if (!TakeFieldInRange(IDC_MM_RADIUS, lo, hi, false, "%3.2f", m_fRadius, true, taken))
        return;
    const float value = static_cast<float>(taken);
    if (value != m_fRadius) {
        m_fRadius = value;
        Redraw();
    }
}

void CQNLMeshModellingDlg::OnKillFocusDepth()
{
    if (m_nOperation == kSmoothing) {
        double taken = m_nIntensity;
        if (TakeFieldInRange(IDC_MM_DEPTH, kMeshModellingMinIntensity, kMeshModellingMaxIntensity, true, "%d",
                             m_nIntensity, true, taken))
            m_nIntensity = static_cast<int>(taken);
        return;
    }
    // A depth outside its range, or text that is no number, is refused with the range and the
    // field shows the depth kept.
    double taken = m_fDepth;
    if (!TakeFieldInRange(IDC_MM_DEPTH, kMeshModellingMinDepth, kMeshModellingMaxDepth, false, "%3.2f", m_fDepth,
                         false, taken))
        return;
    m_fDepth = static_cast<float>(taken);
    SetDlgItemText(IDC_MM_DEPTH, StrFormat("%3.2f", m_fDepth));
}

// ---- History ------------------------------------------------------------------------------

void CQNLMeshModellingDlg::StepTo(bool back)
{
    CQNLWaitCursor wait;
    CObjTriMesh& mesh = m_StepMeshes[m_nStepIndex];
    if (m_bStepsConsistent == 1) {
        SetWorkingGeometry(mesh);
        m_Volume = m_StepVolumes[m_nStepIndex];
    } else if (m_nOperation == kSmoothing) {
        m_Volume = m_StepVolumes[m_nStepIndex];
        SetStatus(204);
        RemeshWorkingMesh();
    } else {
        SetStatus(291);
        SetWorkingGeometry(mesh);
        if (ConvertWorkingMesh() == 0)
            RemeshWorkingMesh();
    }
    if (m_bStepsConsistent != 1)
        SetStatus(201);
    m_bStepsConsistent = 1;
    m_pWorkingMesh->CalcBoundingBox();
    m_nStepIndex = 1 - m_nStepIndex;
    RefreshPickMesh();
    EnableDlgItem(IDC_MM_STEP_BACK, !back);
    EnableDlgItem(IDC_MM_STEP_FORWARD, back);
    Redraw();
}

void CQNLMeshModellingDlg::OnStepBack() { StepTo(true); }
void CQNLMeshModellingDlg::OnStepForward() { StepTo(false); }

// ---- Keys ---------------------------------------------------------------------------------

void CQNLMeshModellingDlg::ToggleOtherElements()
{
    if (m_OtherElements.empty())
        return;
    ++m_nToggleCounter;
    const int phase = m_nToggleCounter % 3;
    for (CQNLObject* o : m_OtherElements) {
        o->SetVisible(phase != 0 ? 1 : 0);
        if (phase == 1)
            o->SetDisplayMode(CQNLObject::kTransparent);
        else if (phase == 2)
            o->SetDisplayMode(CQNLObject::kGouraud);
    }
    Redraw();
}

bool CQNLMeshModellingDlg::PreTranslateKey(unsigned key)
{
    if (key == VK_RETURN) {
        ToggleOtherElements();
        return true;
    }
    if (key == 'I') {
        ToggleHelpText();
        return true;
    }
    return false;
}

void CQNLMeshModellingDlg::OnKeyDown(unsigned key, int /*repeat*/, unsigned /*flags*/)
{
    if (key == VK_RETURN)
        ToggleOtherElements();
    else if (key == 'I')
        ToggleHelpText();
}

// ---- OK, Cancel, end --------------------------------------------------------------------

void CQNLMeshModellingDlg::OnOK()
{
    if (!m_pWorkingMesh) {
        CInteractionDlg::OnCancel();
        return;
    }
    {
        CQNLWaitCursor wait;
        if (m_pView)
            m_pView->SetCursorKind(2);
        SetStatus(204);
        if (m_pApp) {
            m_pApp->m_fDefFinRad = m_fRadius;
            m_pApp->m_fDefFinDepth = m_fDepth;
            m_pApp->m_fDefFinIntensity = static_cast<float>(m_nIntensity);
        }
        // A finishing step that fails, or that the user stops with ESC, leaves the tool as it
        // was before OK.
        const CQNLExtMCGrid volumeBefore(m_Volume);
        const CObjTriMesh meshBefore(*m_pWorkingMesh);
        const auto stateBefore = m_nMeshState;
        // The bar moves at the start of each step; ESC is looked for there.
        CQNLEscWatch esc;
        const auto goOn = [&esc](int perMille) { return !QnlProgress().SetProgress(perMille) && !esc.Pressed(); };
        bool failed = false;
        if (m_pModel) {
            if (goOn(10) && (m_nMeshState == kInitial || m_nMeshState == kMeshSmoothed))
                failed = ConvertWorkingMesh() != 0;
            if (!failed && goOn(400) && CheckMinWallThickness() != 0 &&
                AfxMessageBox(QnlLoadString(368), MB_YESNO | MB_ICONQUESTION) == IDYES)
                failed = CorrectMinWallThickness() != 0;
            if (!failed && goOn(600))
                failed = SubtractNoGoVolumes() != 0;
        } else if (goOn(10) && (m_nMeshState == kInitial || m_nMeshState == kVolumeEdited)) {
            RemeshWorkingMesh();
        }
        if (!failed && goOn(800)) {
            m_pWorkingMesh->CalcNormals();
            m_pWorkingMesh->SetDisplayMode(m_nSavedDisplayMode);
            CCastMeshHealing healing;
            healing.HealMesh(m_pWorkingMesh, 1, 0, kHoleTriangles);
            // The needle collapses of the spike removal can fold a triangle through its
            // neighbours where the volume's surface is thin: a casting that then fails the
            // checks gets the full repair.
            healing.HealUntilClean(m_pWorkingMesh, kHoleTriangles);
            // Where the element lay flush on the model or a no-go region, the volumetric
            // subtraction leaves loose specks of a few voxels: a casting carries none.
            if (m_pModel)
                CQNLMeshFunc().RemoveSmallParts(m_pWorkingMesh, m_pWorkingMesh, kSpeckTriangles);
            QnlRemovePiecesOfNoVolume(*m_pWorkingMesh, StepName(m_nMode));
            // A larger piece the subtraction cut off an element that holds no element itself
            // (a connector's tip beyond the model) is no part of the casting either, below
            // kLooseFragmentVolume; the log says what went.
            if (m_nMode == 0 && m_pDoc && m_pElement)
                for (const CQNLCastingPart& fragment :
                     QnlRemoveLooseFragments(*m_pWorkingMesh, QnlCastingElements(*m_pDoc, *m_pElement)))
                    m_pMonitor->LogFormat("%s", QnlLooseFragmentLogLine(fragment).c_str());
            m_pWorkingMesh->CalcBoundingBox();
            m_pWorkingMesh->CalcNormals();
        }
        QnlProgress().SetProgress(0);
        if (failed || esc.Pressed()) {
            m_Volume = volumeBefore;
            SetWorkingGeometry(meshBefore);
            m_nMeshState = stateBefore;
            m_pWorkingMesh->SetDisplayMode(meshBefore.GetDisplayMode());
            if (m_pView)
                m_pView->SetCursorKind(0);
            SetStatus(201);
            if (!esc.Pressed())
                AfxMessageBox("Finalizing failed!", MB_OK | MB_ICONWARNING);
            return;
        }
        if (m_pView)
            m_pView->SetCursorKind(0);
        SetStatus(201);
        // A casting of several pieces is finalized only when the user goes on; going back
        // leaves the tool as it was before OK, to be cancelled and the elements joined.
        if (m_nMode == 0 && m_pDoc && m_pElement &&
            !QnlConfirmCastingPieces(*m_pDoc, *m_pWorkingMesh, *m_pElement, "Finalize the casting in separate parts anyway?")) {
            m_Volume = volumeBefore;
            SetWorkingGeometry(meshBefore);
            m_nMeshState = stateBefore;
            m_pWorkingMesh->SetDisplayMode(meshBefore.GetDisplayMode());
            Redraw();
            return;
        }
    }
    m_bAccepted = 1;
    m_pWorkingMesh->BuildReducedMesh(0.02f, false);
    if (m_pDoc) {
        m_pDoc->m_bOrderModified = true;
        m_pDoc->AutoSave();
    }
    m_nActive = -1;
    CInteractionDlg::OnOK();
}

void CQNLMeshModellingDlg::OnCancel()
{
    m_nActive = -1;
    m_bAccepted = 0;
    CInteractionDlg::OnCancel();
}

void CQNLMeshModellingDlg::PostNcDestroy()
{
    m_nActive = -1;
    if (m_pDoc && m_pWorkingMesh && !m_bAccepted) {
        m_pDoc->m_Undo.Undo();
        m_pDoc->m_Undo.Clear();
    }
    for (size_t i = 0; i < m_OtherElements.size(); ++i) {
        m_OtherElements[i]->SetVisible(m_SavedVisibility[i]);
        m_OtherElements[i]->SetDisplayMode(m_SavedDisplayModes[i]);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    if (m_pView)
        m_pView->EndInteractionState(true);
    SetStatus(201);
    if (m_pApp)
        m_pApp->SetStatusText("", 1);
    CInteractionDlg::PostNcDestroy();
}

// ---- Tool entry ---------------------------------------------------------------------------

namespace {

// Finalize Casting (mode 0) and Edit Contact Points (mode 1) on the element the command chose;
// the model is the gingiva when there is one, else the fixed model.
void OpenMeshModelling(CQNLDoc& doc, const CQNLToolRequest& request, unsigned char mode)
{
    auto* element = request.objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(request.objects.front());
    if (!element)
        return;
    auto* dialog = new CQNLMeshModellingDlg;
    dialog->m_pElement = element;
    dialog->m_pModel = dynamic_cast<CObjTriMesh*>(doc.FindModelObject(true));
    dialog->m_nMode = mode;
    if (!dialog->Create(CQNLMeshModellingDlg::IDD))
        delete dialog;
}

void RegisterMeshModellingTools(CQNLCommandRows&)
{
    CQNLToolEntryPoints& tools = CQNLToolEntryPoints::Get();
    tools.Register(EQnlTool::kFinalizeCasting,
                   [](CQNLDoc& doc, const CQNLToolRequest& request) { OpenMeshModelling(doc, request, 0); });
    tools.Register(EQnlTool::kEditContactPoints,
                   [](CQNLDoc& doc, const CQNLToolRequest& request) { OpenMeshModelling(doc, request, 1); });
}

} // namespace

static const CQNLCommandSource kMeshModellingTools(RegisterMeshModellingTools);
