/*
 * Runs the working-model improvement as a small state machine: idle, first picks, model picks,
 * registered, and back to idle. A scan step imports a mesh into the document, collects picks on
 * it, then as many on the model, whereupon OnPick registers the scan and OnEnter merges it.
 * Completing a crown needs the first picks only and stores them as crown positions. The steps
 * share the pick clouds, the scan pointer and a single slot for a saved look, so one step must end
 * before the next begins.
 */
#include "casting/preparation/CCastImproveModelDlg.h"

#include <GL/gl.h>

#include <memory>

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/preparation/CCastCrownExtensionsDlg.h"
#include "casting/archive/CCastIO.h"
#include "casting/preparation/CCastImproveModel.h"
#include "core/model/CCancelException.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"

namespace {

// Colours are packed with red in the lowest byte: 205 + 138 * 256 + 138 * 65536 = 9079501.
constexpr int kMaskColour = 9079501;       // red 205, green 138, blue 138
constexpr int kRegisteredColour = 13565790; // red 94, green 255, blue 206
constexpr int kTransparent = 11;

const char* const kPickCrownsHint =
    "SHIFT + LMB to pick on each primary crown, mouse to transform view, ENTER to finish, ESC to abort";
const char* const kPickTeethHint =
    "SHIFT + LMB to pick on each adjacent tooth, mouse to transform view, ENTER to finish, ESC to abort";
const char* const kPickModelHint = "SHIFT + LMB to pick corresponding points on model, mouse to transform view, ESC to abort";
const char* const kMergeHint = "ENTER to improve model, ESC to abort";

int Dimmed(int colour)
{
    // Divides each channel by three, keeping the hue: 192, 192, 192 becomes 64, 64, 64.
    const int r = (colour & 0xFF) / 3, g = ((colour >> 8) & 0xFF) / 3, b = ((colour >> 16) & 0xFF) / 3;
    return r | g << 8 | b << 16;
}

// The crown geometry with the application's crown settings.
void UseCrownSettings(CCastImproveModel& geometry, CQNLApp* app)
{
    // Without an application object the geometry keeps its own defaults of 16 mm and 60 degrees.
    if (app) {
        geometry.m_fCrownDiameter = app->m_fDefCrownDiameter;
        geometry.m_fCrownAngle = app->m_fDefCrownAngle;
    }
}

} // namespace

CCastImproveModelDlg::CCastImproveModelDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = -1;
}

bool CCastImproveModelDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // The model may be absent here; the steps that need it look it up again when they start.
    if (m_pDoc)
        m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("WorkModel"));
    return true;
}

void CCastImproveModelDlg::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_GINGIVA_MASK:
        AddGingivaMask();
        break;
    case IDC_PRIMARY_CROWN:
        StartScanStep(kPrimaryCrowns);
        break;
    case IDC_ADJACENT_TEETH:
        StartScanStep(kAdjacentTeeth);
        break;
    case IDC_PICK_CROWN:
        StartCompleteCrown();
        break;
    case IDC_CROWN_EXTENSIONS:
        SetCrownExtensions();
        break;
    default:
        CInteractionDlg::OnButtonClicked(id);
    }
}

void CCastImproveModelDlg::EnableStepButtons(bool enable)
{
    // The crown extensions button is left out, so the settings can change in the middle of a step;
    // registration and merging each read them afresh.
    for (int id : {IDC_GINGIVA_MASK, IDC_PRIMARY_CROWN, IDC_ADJACENT_TEETH, IDC_PICK_CROWN})
        EnableDlgItem(id, enable);
}

void CCastImproveModelDlg::SetHint(const std::string& text)
{
    if (m_pApp)
        m_pApp->SetStatusText(text, 1);
}

void CCastImproveModelDlg::SaveLook(CObjTriMesh* mesh, bool dim)
{
    // There is one slot only, so a second call overwrites the first look. Whoever dims another
    // mesh must restore the earlier one first.
    m_nSavedColour = mesh->GetColor();
    m_nSavedDisplayMode = mesh->GetDisplayMode();
    if (dim) {
        mesh->SetColor(Dimmed(m_nSavedColour));
        mesh->SetDisplayMode(kTransparent);
    }
}

void CCastImproveModelDlg::RestoreLook(CObjTriMesh* mesh)
{
    mesh->SetColor(m_nSavedColour);
    mesh->SetDisplayMode(m_nSavedDisplayMode);
}

void CCastImproveModelDlg::DeleteScan()
{
    // The scan belongs to the document and is deleted through it by id. Clearing the pointer makes
    // a repeated call harmless, so each way out of a step can call this.
    if (m_pScan && m_pDoc)
        m_pDoc->m_Objects.DeleteById(m_pScan->GetId());
    m_pScan = nullptr;
}

void CCastImproveModelDlg::EndPicking(bool redraw)
{
    if (m_pView)
        m_pView->EndInteractionState(redraw);
}

void CCastImproveModelDlg::AddGingivaMask()
{
    CCastIO io;
    std::string path, title;
    if (!io.SelectScanFile("Import Gingiva Mask", path, title))
        return;
    auto* mask = new CObjTriMesh;
    if (io.ImportScan(path, mask, 0) < 0) {
        // The mask held so far stays.
        delete mask;
        return;
    }
    // The former mask goes only once the new one has loaded, and before the new one is added, so
    // that the name stays unique. It is deleted outright, not kept for undo.
    if (CQNLObject* old = m_pDoc->m_Objects.FindByName("GingivaMask"))
        m_pDoc->m_Objects.DeleteById(old->GetId());
    m_pDoc->AddObject(nullptr, mask, 0);
    mask->SetName("GingivaMask");
    // Turned off so that the single mask colour set next applies.
    mask->m_bVertexColors = false;
    mask->SetColor(kMaskColour);
    mask->SetGroupName("Imported");
    m_pDoc->UpdateAllViews(1);
}

void CCastImproveModelDlg::StartScanStep(int mode)
{
    // Looked up anew for each step, since an earlier merge puts another mesh under this name.
    m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("WorkModel"));
    if (!m_pModel)
        return;
    CCastIO io;
    std::string path, title;
    if (!io.SelectScanFile(mode == kPrimaryCrowns ? "Import Primary Crowns" : "Import Adjacent Teeth", path, title))
        return;
    auto* scan = new CObjTriMesh;
    if (io.ImportScan(path, scan, 0) < 0) {
        // Not yet in the document, so it must be freed here; after AddObject the document owns it.
        delete scan;
        return;
    }
    m_pDoc->AddObject(nullptr, scan, 0);
    scan->SetName(mode == kPrimaryCrowns ? "PrimCrowns" : "AdjacentTeeth");
    scan->SetGroupName("Imported");
    m_pScan = scan;
    // A failure left over from an earlier step would make OnEnter skip the merge.
    m_bMatchingFailed = false;
    StartFirstPicks(mode, scan, true, mode == kPrimaryCrowns ? kPickCrownsHint : kPickTeethHint);
}

void CCastImproveModelDlg::StartFirstPicks(int mode, CObjTriMesh* pickable, bool dimModel, const char* hint)
{
    // Stays off until the step is finished or aborted, which keeps a second step from reusing the
    // shared picks and saved look.
    EnableStepButtons(false);
    // Only the given mesh can be picked: the scan in a scan step, the model itself when completing
    // a crown.
    SetObjects({pickable});
    // The look is saved even when the model is not dimmed, because AbortStep restores it in either
    // case.
    SaveLook(m_pModel, dimModel);
    m_FirstPicks.Clear();
    m_ModelPicks.Clear();
    m_pDoc->UpdateAllViews(1);
    m_nState = kFirstPicks;
    m_nMode = mode;
    m_nInteractionKind = 1;
    if (m_pView)
        m_pView->SetInteractionState(2);
    SetHint(hint);
}

void CCastImproveModelDlg::StartCompleteCrown()
{
    m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("WorkModel"));
    if (!m_pModel)
        return;
    // The model is the pick target here, so it is not dimmed, and no scan is involved.
    StartFirstPicks(kCompleteCrown, m_pModel, false, kPickCrownsHint);
}

void CCastImproveModelDlg::SetCrownExtensions()
{
    CCastCrownExtensionsDlg dlg;
    if (m_pApp) {
        dlg.m_fAngle = m_pApp->m_fDefCrownAngle;
        dlg.m_fDiameter = m_pApp->m_fDefCrownDiameter;
    }
    // Cancelling leaves the application's settings as they were; new values take effect at the
    // next pick, registration or merge.
    if (dlg.DoModal() != IDOK || !m_pApp)
        return;
    m_pApp->m_fDefCrownAngle = dlg.m_fAngle;
    m_pApp->m_fDefCrownDiameter = dlg.m_fDiameter;
}

void CCastImproveModelDlg::OnPick(CQNLObject* object, int /*index*/, int code, float* hit, unsigned /*flags*/)
{
    if (m_nState != kFirstPicks && m_nState != kModelPicks)
        return;
    auto* mesh = dynamic_cast<CObjTriMesh*>(object);
    // The code is used as a triangle index, so anything but a mesh, or an index outside it, is
    // ignored.
    if (!mesh || code < 0 || code >= mesh->GetNumTriangles())
        return;
    CCastImproveModel geometry;
    UseCrownSettings(geometry, m_pApp);
    float n[3];
    geometry.CalcPickNormal(mesh, code, hit, n);
    CQNLPt pick;
    pick.x = hit[0], pick.y = hit[1], pick.z = hit[2];
    pick.nx = n[0], pick.ny = n[1], pick.nz = n[2];
    pick.colour = 0xC0C0C0;
    pick.state = 0;
    (m_nState == kFirstPicks ? m_FirstPicks : m_ModelPicks).AddPoint(pick);
    m_pDoc->UpdateAllViews(1);
    // The picks are paired by their order. With three scan picks, the first two model picks return
    // here and the third starts the registration.
    if (m_nState != kModelPicks || m_ModelPicks.GetNumPoints() < m_FirstPicks.GetNumPoints())
        return;
    // Every scan pick has its partner: register.
    m_SavedModelPicks = m_ModelPicks;
    // The copy is made before the registration, which may add a helper point to a set of two
    // picks; the crown positions stored later are thus the user's own.
    m_SavedModelPicks.CalcBoundingBox();
    SetHint("");
    EndPicking(false);
    if (geometry.RegisterScanToModel(m_pScan, m_pModel, &m_FirstPicks, &m_ModelPicks) < 0) {
        // The step still moves on to the registered state, where ENTER skips the merge and only
        // removes the scan.
        m_bMatchingFailed = true;
        AfxMessageBox("Matching failed!");
    }
    m_pScan->SetColor(kRegisteredColour);
    // The slot holds the scan's own look by now, saved when the model picks began. Its display
    // mode returns, while the colour marks it as registered.
    m_pScan->SetDisplayMode(m_nSavedDisplayMode);
    m_nState = kRegistered;
    SetHint(kMergeHint);
    m_pDoc->UpdateAllViews(1);
}

void CCastImproveModelDlg::StoreCrownPositions(const CObjPtCloud& picks, CQNLObject* source)
{
    // A newer set of crown positions replaces the older one, which the undo step keeps.
    if (CQNLObject* old = m_pDoc->m_Objects.FindByName("SegInfoCld"))
        m_pDoc->MoveObjectToUndo(old);
    auto* cloud = new CObjPtCloud(picks);
    cloud->CalcBoundingBox();
    m_pDoc->AddObject(source, cloud, 1);
    cloud->SetName("SegInfoCld");
    cloud->SetVisible(0);
}

void CCastImproveModelDlg::OnEnter()
{
    if (m_nState == kFirstPicks) {
        // ENTER without a pick does nothing, and the step goes on.
        if (m_FirstPicks.GetNumPoints() == 0)
            return;
        if (m_nMode == kCompleteCrown) {
            EndPicking(false);
            m_nState = kIdle;
            EnableStepButtons(true);
            SetHint("");
            // Opened first, because StoreCrownPositions moves the older positions into the current
            // undo step.
            m_pDoc->GetUndoStep().Begin("Improve Working Model");
            StoreCrownPositions(m_FirstPicks, m_pModel);
        } else {
            // The order matters: the model gets its look back from the slot before the scan's look
            // is saved into it.
            RestoreLook(m_pModel);
            SaveLook(m_pScan, true);
            SetObjects({m_pModel});
            m_nState = kModelPicks;
            SetHint(kPickModelHint);
        }
        m_pDoc->UpdateAllViews(1);
        return;
    }
    if (m_nState != kRegistered)
        return;
    if (!m_bMatchingFailed) {
        CCastImproveModel geometry;
        UseCrownSettings(geometry, m_pApp);
        // Held by the smart pointer until the document takes it, so a cancelled or failed merge
        // frees the partial mesh.
        auto merged = std::make_unique<CObjTriMesh>();
        CQNLEscWatch esc;
        int code = -1;
        bool stopped = false;
        try {
            code = geometry.DoMerging(m_pModel, m_pScan, &m_ModelPicks, merged.get());
        } catch (const CCancelException&) {
            // The meshing stops at the progress step that saw ESC.
            stopped = true;
        }
        // Both signs of ESC count: the exception, and a key press seen although DoMerging ran to
        // its end.
        if (stopped || esc.Pressed()) {
            // ESC while merging: the merge is dropped and the working model stays; the scan
            // stays registered, so that ENTER merges again and ESC aborts.
            QnlProgress().SetProgress(0);
            SetHint(kMergeHint);
            m_pDoc->UpdateAllViews(1);
            return;
        }
        if (code != 0) {
            AfxMessageBox("Merging failed!");
        } else {
            // Begun only after a successful merge, so a failed one leaves no empty undo step.
            m_pDoc->GetUndoStep().Begin("Improve Working Model");
            // The old pointer is kept because AddObject needs it as the object to replace, and the
            // crown positions use it as their source.
            CObjTriMesh* old = m_pModel;
            m_pModel = merged.release();
            m_pDoc->AddObject(old, m_pModel, 0);
            // Picks on adjacent teeth mark no crowns, so they are not stored. The saved copy is
            // used, not the cloud passed to the registration.
            if (m_nMode == kPrimaryCrowns)
                StoreCrownPositions(m_SavedModelPicks, old);
            m_pDoc->m_bOrderModified = true;
        }
    }
    // Reached after a merge, a failed merge and a failed matching alike: the scan is removed in
    // each case.
    DeleteScan();
    m_nState = kIdle;
    EnableStepButtons(true);
    SetHint("");
    m_pDoc->UpdateAllViews(1);
}

void CCastImproveModelDlg::AbortStep()
{
    switch (m_nState) {
    case kFirstPicks:
        DeleteScan();
        // In this state the slot holds the model's look. During the model picks it holds the
        // scan's, so the next case must not restore it to the model.
        if (m_pModel)
            RestoreLook(m_pModel);
        m_nState = kIdle;
        EndPicking(true);
        break;
    case kModelPicks:
        DeleteScan();
        m_nState = kIdle;
        EndPicking(true);
        break;
    case kRegistered:
        DeleteScan();
        m_nState = kIdle;
        m_pDoc->UpdateAllViews(1);
        break;
    default:
        // When idle, ESC changes nothing, not even the hint.
        return;
    }
    EnableStepButtons(true);
    SetHint("");
}

void CCastImproveModelDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_RETURN)
        OnEnter();
    else
        CInteractionDlg::OnKeyDown(key, repeat, flags);
}

void CCastImproveModelDlg::OnEscape(unsigned /*key*/, int /*repeat*/, unsigned /*flags*/)
{
    AbortStep();
}

void CCastImproveModelDlg::OnDialogKey(unsigned key)
{
    // Gives keys arriving at the dialog the same effect as those handled by OnKeyDown and
    // OnEscape.
    if (key == VK_RETURN)
        OnEnter();
    else if (key == VK_ESCAPE)
        AbortStep();
}

void CCastImproveModelDlg::PostNcDestroy()
{
    // Closing the dialog in mid-step must not leave the imported scan in the document.
    DeleteScan();
    // The first picks are the only state in which the model may still be dimmed.
    if (m_nState == kFirstPicks && m_pModel)
        RestoreLook(m_pModel);
    if (m_nState == kModelPicks) {
        SetHint("");
        EndPicking(true);
    }
    if (m_nState == kRegistered) {
        SetHint("");
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
    }
    CInteractionDlg::PostNcDestroy();
}

void CCastImproveModelDlg::DrawOverlay()
{
    if (m_nState != kFirstPicks && m_nState != kModelPicks)
        return;
    // With the depth test off, picks behind the surface stay visible; it is switched on again at
    // the end.
    glDisable(GL_DEPTH_TEST);
    // The points are 5 larger than the default size, so 6 without an application object.
    const float size = static_cast<float>((m_pApp ? m_pApp->m_nDefaultPtSize : 1) + 5);
    glPointSize(size);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_POINTS);
    // Both clouds are drawn, so the numbered partners can be compared while picking on the model.
    for (const CObjPtCloud* picks : {&m_FirstPicks, &m_ModelPicks})
        for (const CQNLPt& p : picks->m_Points)
            glVertex3f(p.x, p.y, p.z);
    glEnd();
    if (m_pView) {
        // Numbers from 1: the first picks in dark red, the model picks in dark blue.
        glColor3f(0.75f, 0.0f, 0.0f);
        // The address of x is passed as the position, so x, y and z must lie next to each other in
        // CQNLPt.
        for (int i = 0; i < m_FirstPicks.GetNumPoints(); ++i)
            m_pView->DrawLabelAt(&m_FirstPicks.m_Points[static_cast<size_t>(i)].x, std::to_string(i + 1));
        glColor3f(0.0f, 0.0f, 0.75f);
        for (int i = 0; i < m_ModelPicks.GetNumPoints(); ++i)
            m_pView->DrawLabelAt(&m_ModelPicks.m_Points[static_cast<size_t>(i)].x, std::to_string(i + 1));
    }
    glEnable(GL_DEPTH_TEST);
}

void RegisterImproveModelTool()
{
    CQNLToolEntryPoints::Get().Register(EQnlTool::kImproveModel, [](CQNLDoc&, const CQNLToolRequest&) {
        // The dialog outlives this callback once created; if Create fails, it is freed here.
        auto* dialog = new CCastImproveModelDlg;
        if (!dialog->Create(CCastImproveModelDlg::IDD))
            delete dialog;
    });
}

// This static object is constructed during program start-up and hands over the callback that
// registers the tool; the rows passed to it are not used.
static const CQNLCommandSource kImproveModelTool([](CQNLCommandRows&) { RegisterImproveModelTool(); });
