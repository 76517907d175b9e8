#include "tools/framework/CSliderPLDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "resources/FrameworkWindowIds.h"

CSliderPLDlg::CSliderPLDlg() : CInteractionDlg(IDD_MOVE_PL)
{
    OnSlider(IDC_MOVE_PL_SLIDER, [this](int pos) { OnOffsetSlider(pos); });
}

CSliderPLDlg::~CSliderPLDlg() = default;

int CSliderPLDlg::SliderPosition(float offset) const
{
    return std::clamp(50 - static_cast<int>((m_fLimit + offset) * 50.0f / (2.0f * m_fLimit)), 0, 50);
}

bool CSliderPLDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetRange(IDC_MOVE_PL_SLIDER, 0, 50);
    m_fLimit = 0.5f;
    m_fOffset = -0.1f;
    ShowOffset();
    SetPos(IDC_MOVE_PL_SLIDER, SliderPosition(m_fOffset));
    m_pSourceLine = m_Objects.empty() ? nullptr : dynamic_cast<CObjPtCloud*>(m_Objects.front());
    if (m_pSourceLine && m_pModel) {
        m_nSavedVisibility = m_pSourceLine->IsVisible();
        m_pSourceLine->SetVisible(0);
        m_pMovedLine = std::make_unique<CObjPtCloud>();
        m_pMovedLine->SetDisplayMode(m_pSourceLine->GetDisplayMode());
        m_pMovedLine->m_DisplayFlags = m_pSourceLine->m_DisplayFlags;
        m_pMovedLine->SetPointSize(m_pSourceLine->GetPointSize());
        m_pMovedLine->SetColor(m_pSourceLine->GetColor());
        m_SliderFunc.SetCurveOnModel(m_pModel, m_pSourceLine, m_pMovedLine.get(), m_fLimit);
        m_bShown = true;
        Move();
    }
    return true;
}

void CSliderPLDlg::ShowOffset()
{
    SetDlgItemText(IDC_MOVE_PL_EDIT, StrFormat("%.3f", m_fOffset));
}

void CSliderPLDlg::Move()
{
    if (!m_pMovedLine)
        return;
    m_SliderFunc.MoveCurve(m_fOffset);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CSliderPLDlg::OnOffsetSlider(int pos)
{
    const float offset = std::clamp(CSliderPLFunc::SliderOffset(pos, m_fLimit), -m_fLimit, m_fLimit);
    if (offset == m_fOffset)
        return;
    m_fOffset = offset;
    ShowOffset();
    Move();
}

void CSliderPLDlg::OnEditFocusLost(int id)
{
    if (id != IDC_MOVE_PL_EDIT)
        return;
    // A text that is no number is refused like a number out of range.
    float value = 0;
    if (GetDlgItemFloat(IDC_MOVE_PL_EDIT, value) && std::fabs(value) <= m_fLimit) {
        if (value != m_fOffset) {
            m_fOffset = value;
            SetPos(IDC_MOVE_PL_SLIDER, SliderPosition(m_fOffset));
            Move();
        }
        return;
    }
    RefuseTypedEdit(IDC_MOVE_PL_EDIT, StrFormat(QnlLoadString(300).c_str(), -m_fLimit, m_fLimit),
                    StrFormat("%.3f", m_fOffset));
}

void CSliderPLDlg::OnOK()
{
    if (m_pDoc && m_pMovedLine && m_pSourceLine) {
        m_pDoc->m_Undo.Begin("Move Prepline");
        CObjPtCloud* moved = m_pMovedLine.release();
        m_pDoc->AddObject(m_pSourceLine, moved, 0);
        moved->SetGroupName("Moved");
    }
    CInteractionDlg::OnOK();
}

void CSliderPLDlg::PostNcDestroy()
{
    m_bShown = false;
    m_pMovedLine.reset();
    if (m_pSourceLine)
        m_pSourceLine->SetVisible(m_nSavedVisibility);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}

void CSliderPLDlg::DrawOverlay()
{
    if (!m_bShown || !m_pMovedLine)
        return;
    const int c = m_pMovedLine->GetColor();
    glEnable(GL_COLOR_MATERIAL);
    glColor3f((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f);
    m_pMovedLine->Draw(CQNLObject::kDrawFull, 0);
    glDisable(GL_COLOR_MATERIAL);
}

void QnlOpenSliderPL(CObjPtCloud* line, CObjTriMesh* stump)
{
    auto* tool = new CSliderPLDlg;
    tool->m_pModel = stump;
    tool->SetObjects({line});
    if (!tool->Create(IDD_MOVE_PL))
        delete tool;
}
