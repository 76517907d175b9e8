#include "tools/intraoral/CIOCreateCrvDlg.h"

#include "app/document/CQNLDoc.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "registration/CIOJawCurve.h"
#include "resources/IntraoralIds.h"

namespace {

constexpr float kSpacing = 0.5f;
constexpr float kDegree = 3.14159265f / 180.0f;

// The anchor: the first point of a point list or mesh; false for any other object or none.
bool FirstPointOf(const CQNLObject* object, float* p)
{
    const CQNLPt* first = nullptr;
    if (const auto* cloud = dynamic_cast<const CObjPtCloud*>(object); cloud && !cloud->m_Points.empty())
        first = &cloud->m_Points.front();
    else if (const auto* mesh = dynamic_cast<const CObjTriMesh*>(object); mesh && !mesh->m_Points.empty())
        first = &mesh->m_Points.front();
    if (!first)
        return false;
    p[0] = first->x, p[1] = first->y, p[2] = first->z;
    return true;
}

} // namespace

CIOCreateCrvDlg::CIOCreateCrvDlg() : CInteractionDlg(IDD_IO_CREATE_CURVE) {}

bool CIOCreateCrvDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetDlgItemText(IDC_IOCRV_LINE_LENGTH, StrFormat("%.1f", m_fLineLength));
    SetDlgItemText(IDC_IOCRV_HALF_ANGLE, StrFormat("%.1f", m_fHalfLineAngle));
    SetDlgItemText(IDC_IOCRV_RADIUS, StrFormat("%.1f", m_fCircleRadius));
    m_Preview.SetPointSize(3.0f);
    m_Preview.SetDisplayMode(CQNLObject::kPolyline);
    UpdateCurve();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void CIOCreateCrvDlg::UpdateCurve()
{
    m_pMonitor->LogFormat("Line length = %f, angle = %f\u00b0, circle radius = %f\n", m_fLineLength, m_fHalfLineAngle,
                          m_fCircleRadius);
    m_pMonitor->FlushLog();
    m_Preview.Clear();
    float anchor[3];
    if (m_Objects.empty() || !FirstPointOf(m_Objects.front(), anchor))
        return;
    CIOJawCurve curve;
    curve.Build(anchor, m_fLineLength, m_fHalfLineAngle * kDegree, m_fCircleRadius, kSpacing);
    m_Preview.m_Points = curve.m_Curve.m_Points;
    m_Preview.CalcBoundingBox();
}

bool CIOCreateCrvDlg::TakeEdit(int id)
{
    float* value = id == IDC_IOCRV_LINE_LENGTH ? &m_fLineLength
        : id == IDC_IOCRV_HALF_ANGLE           ? &m_fHalfLineAngle
        : id == IDC_IOCRV_RADIUS               ? &m_fCircleRadius
                                               : nullptr;
    float typed = 0.0f;
    if (!value || !GetDlgItemFloat(id, typed) || typed == *value)
        return false;
    // The edits are number fields: the base refused text, "nan" and values outside their
    // ranges before this runs. A length or radius that would make a curve of more points than
    // the bound is refused, and the edit shows the value in force again.
    const float old = *value;
    *value = typed;
    if (!(CIOJawCurve::PointCount(m_fLineLength, m_fHalfLineAngle * kDegree, m_fCircleRadius, kSpacing) <=
          CIOJawCurve::kMaxPoints)) {
        *value = old;
        RefuseTypedEdit(id, StrFormat("The curve would have more than %d points.", CIOJawCurve::kMaxPoints),
                        StrFormat("%.1f", old));
        return false;
    }
    return true;
}

void CIOCreateCrvDlg::OnEditFocusLost(int id)
{
    if (!TakeEdit(id))
        return;
    UpdateCurve();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CIOCreateCrvDlg::DrawOverlay()
{
    m_Preview.Draw(1, 0);
}

void CIOCreateCrvDlg::OnOK()
{
    // The preview as it stands: a value is taken when its edit is left (a click on OK leaves
    // the edit being typed into first).
    if (m_Preview.GetNumPoints() > 0 && m_pDoc && !m_Objects.empty()) {
        auto* curve = new CObjPtCloud;
        *curve = m_Preview;
        curve->CalcBoundingBox();
        m_pDoc->m_Undo.Begin("Create IO Curve");
        m_pDoc->AddObject(m_Objects.front(), curve, 1);
        curve->SetName("Jaw Curve");
        curve->SetGroupName("Created");
        curve->SetPointSize(static_cast<float>(QnlDisplaySwitches().defaultPtSize + 1));
        curve->SetDisplayMode(CQNLObject::kPolyline);
        m_pDoc->UpdateAllViews(1);
    }
    CInteractionDlg::OnOK();
}
