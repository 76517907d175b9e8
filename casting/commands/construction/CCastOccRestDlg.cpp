/*
 * Turns a border drawn on the model into a plate of chosen thickness and offset. Opening takes the
 * border from the request or from the edited element's record and attaches control points to it;
 * the mouse and key handlers then change only that border. The plate is built when OK is pressed,
 * from the border and field values of that moment. A failure there leaves the dialog open with the
 * document's elements as they were.
 */
#include "casting/commands/construction/CCastOccRestDlg.h"

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastBorderSide.h"
#include "casting/commands/common/CastDefinedLine.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "casting/commands/common/CastFieldRange.h"
#include "casting/commands/common/CastLineMinimum.h"
#include "casting/construction/CCastOKBase.h"
#include "core/model/CQNLConstructionRecord.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "resources/RetentionAndRestIds.h"

namespace {

const char kBorderName[] = "OccRestBorder";
const char kElementName[] = "Occlusal Rest";

} // namespace

CCastOccRestDlg::CCastOccRestDlg() : CCastConstructionDlg(498) {}

CCastOccRestDlg::~CCastOccRestDlg() = default;

bool CCastOccRestDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // A negative result means model, border or record is missing. The dialog still opens, but with
    // OK disabled, and OnOK checks that state again.
    if ((m_pEditedObject ? InitEditElement() : InitNewElement()) < 0)
        EnableDlgItem(IDOK, false);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

float CCastOccRestDlg::StartThickness(const CQNLApp* app)
{
    // Without an application object, or with storing switched off, the thickness starts at 0.6.
    return app && app->m_nStoreDimensions == 1 ? app->m_fDefOccRestThickness : 0.6f;
}

// The border is measured against twice the thickness: a rest of 0.6 mm asks for 1.2 mm. An empty
// text means the border is accepted.
std::string CCastOccRestDlg::BorderRefusal(const std::vector<CQNLPt>& border, float thickness)
{
    return CastSmallBorderRefusal("Occlusal Rest", border, 2 * thickness,
                                  StrFormat("twice the rest's thickness of %.1f mm", static_cast<double>(thickness)));
}

int CCastOccRestDlg::InitNewElement()
{
    const float thickness = StartThickness(m_pApp);
    const float offset = m_pApp && m_pApp->m_nStoreDimensions == 1 ? m_pApp->m_fDefOccRestOffset : 0.0f;
    SetDlgItemFloat(IDC_AREA_THICKNESS, thickness);
    SetDlgItemFloat(IDC_AREA_OFFSET, offset);
    FindRequestModel();
    m_pBorder = FindRequestBorder(kBorderName);
    // A model or border that was not found is not caught earlier; AttachBorder reports it with -1.
    return AttachBorder();
}

int CCastOccRestDlg::InitEditElement()
{
    float thickness = 0.6f, offset = 0.0f;
    CObjPtCloud border;
    // Fewer than three points cannot enclose an area, so such a record is refused like an
    // unreadable one.
    if (m_pEditedObject->m_ConstructionRecord.GetOcclusalRest(&thickness, &offset, &border) !=
            CQNLConstructionRecord::kRead ||
        border.GetNumPoints() < 3) {
        AfxMessageBox(CastConstructionTexts::kCannotEdit, MB_OK);
        return -1;
    }
    SetDlgItemFloat(IDC_AREA_THICKNESS, thickness);
    SetDlgItemFloat(IDC_AREA_OFFSET, offset);
    if (!m_pDoc)
        return -1;
    // The stored border becomes a line in the document again, so it can be edited like a newly
    // drawn one; PostNcDestroy hands it to CloseBorderAndEdit.
    m_pBorder = AddDefinedLine(*m_pDoc, border.m_Points, kBorderName, true);
    m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(true));
    m_pEditedObject->m_nEditLock = 1;
    return AttachBorder();
}

int CCastOccRestDlg::AttachBorder()
{
    if (!m_pModel || !m_pBorder)
        return -1;
    m_pModel->CalcBoundingBox();
    // The grid size follows the mesh's resolution: an average edge of 0.2 gives 0.6.
    m_pModel->UpdateMeshGrid(3 * m_pModel->GetAverageEdgeLength());
    AttachControlPoints(m_ControlPoints, m_pBorder, true);
    return 0;
}

// ---- Border editing --------------------------------------------------------------------------------

void CCastOccRestDlg::OnMouseMove(int x, int y, unsigned flags)
{
    MoveOverControlPoints(m_ControlPoints, x, y, flags);
}

void CCastOccRestDlg::OnLButtonDown(int x, int y, unsigned flags)
{
    PressOnControlPoint(m_ControlPoints);
}

void CCastOccRestDlg::OnLButtonUp(int x, int y, unsigned flags)
{
    ReleaseControlPoint(m_ControlPoints, m_pBorder);
}

bool CCastOccRestDlg::PreTranslateKey(unsigned key)
{
    if (key == VK_DELETE)
        m_ControlPoints.DeleteControlPoint();
    return false;
}

void CCastOccRestDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_DELETE)
        m_ControlPoints.DeleteControlPoint();
    else
        CCastConstructionDlg::OnKeyDown(key, repeat, flags);
}

void CCastOccRestDlg::DrawOverlay()
{
    // The tracked material property is chosen before tracking is enabled; otherwise the current
    // colour would first overwrite the default ambient and diffuse material. Tracking is switched
    // off afterwards so that later drawing keeps its own material.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    m_ControlPoints.Draw();
    glDisable(GL_COLOR_MATERIAL);
}

// ---- OK, Cancel and closing ----------------------------------------------------------------------

int CCastOccRestDlg::BuildPlate(float thickness, float offset, CObjTriMesh* plate)
{
    // The plate is built in a turned frame where the border's surface side points along +z, then
    // turned back. A side of (1, 0, 0), for example, is rotated onto (0, 0, 1). The translation is
    // zero both ways, so the same R is enough to undo the turn.
    if (!m_pModel || !m_pBorder)
        return -1;
    float side[3] = {0, 0, 1};
    BorderSurfaceSide(*m_pModel, *m_pBorder, side);
    const float z[3] = {0, 0, 1}, none[3] = {0, 0, 0};
    float R[9];
    CQNLMathCore().RotationFromTo(side, z, R);
    CObjTriMesh model;
    CObjPtCloud border;
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(m_pModel, &model, R, none);
    CQNLPtCloudFunc().TransformCloud(m_pBorder, &border, R, none);
    // The turned copy needs normals, box, edges and grid of its own before CreateBase works on it.
    model.CalcNormals();
    model.CalcBoundingBox();
    model.BuildEdges();
    model.UpdateMeshGrid(3 * model.GetAverageEdgeLength());
    CObjTriMesh turned;
    // An empty mesh counts as a failure even when CreateBase reports none; plate is then still
    // untouched.
    if (CCastOKBase().CreateBase(&model, &border, thickness, offset, &turned) < 0 || turned.GetNumTriangles() == 0)
        return -1;
    meshFunc.InverseTransformMesh(&turned, plate, R, none);
    plate->CalcNormals();
    plate->CalcBoundingBox();
    return 0;
}

void CCastOccRestDlg::OnOK()
{
    if (!m_pDoc || !IsDlgItemEnabled(IDOK))
        return;
    float thickness = 0, offset = 0;
    // Thickness is read first, and the offset is not looked at if that fails. Nothing has been
    // created yet, so returning leaves no cleanup.
    if (!ReadFieldInRange(*this, IDC_AREA_THICKNESS, kMinThickness, kMaxThickness, thickness) ||
        !ReadFieldInRange(*this, IDC_AREA_OFFSET, kMinOffset, kMaxOffset, offset))
        return;
    // The thickness typed or the control points may have left the border too small for the rest.
    const std::string small = m_pBorder ? BorderRefusal(m_pBorder->m_Points, thickness) : std::string();
    if (!small.empty()) {
        CastShowFailure(CastConstructionTexts::kFinalizingFailed, small);
        return;
    }
    // This function owns the plate until AddFinishedElement takes it, so the failure path has to
    // delete it.
    auto* plate = new CObjTriMesh;
    BeginFinalizing();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(204), 0);
    const int result = BuildPlate(thickness, offset, plate);
    // Finalizing is ended before the result is examined, so success and failure both leave that
    // state.
    EndFinalizing();
    QnlUI().ShowProgress(0);
    if (result < 0) {
        delete plate;
        AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
        return;
    }
    // The defaults change only after a successful build. StartThickness and InitNewElement use
    // them only while storing is switched on.
    if (m_pApp) {
        m_pApp->m_fDefOccRestThickness = thickness;
        m_pApp->m_fDefOccRestOffset = offset;
    }
    m_pDoc->m_Undo.Begin(QnlLoadString(299));
    AddFinishedElement(plate, m_pEditedObject);
    plate->SetName(kElementName);
    // The record needs the border, so it is filled before PostNcDestroy closes that line.
    plate->m_ConstructionRecord.SetOcclusalRest(thickness, offset, m_pBorder);
    m_pElement = plate;
    FinishElement(kElementColour);
}

void CCastOccRestDlg::OnCancel()
{
    DestroyWindow();
}

void CCastOccRestDlg::PostNcDestroy()
{
    // Border and view are dealt with first, while the members are still valid; the base class call
    // stays last.
    CloseBorderAndEdit(m_pBorder);
    if (m_pView)
        m_pView->EndInteractionState(true);
    CCastConstructionDlg::PostNcDestroy();
}
