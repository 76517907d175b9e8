#include "tools/measuring/CDisplayConfValDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/inspection/InspectionDrawing.h"

namespace {
CDisplayConfValDlg* g_pOpenDisplay = nullptr;
} // namespace

CDisplayConfValDlg::CDisplayConfValDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    g_pOpenDisplay = this;
}

CDisplayConfValDlg::~CDisplayConfValDlg()
{
    if (g_pOpenDisplay == this)
        g_pOpenDisplay = nullptr;
}

CDisplayConfValDlg* CDisplayConfValDlg::GetOpenDisplay()
{
    return g_pOpenDisplay;
}

int CDisplayConfValDlg::PointCount(const CQNLObject* object)
{
    if (object->GetType() == CQNLObject::kPtCloud)
        return static_cast<const CObjPtCloud*>(object)->GetNumPoints();
    if (object->GetType() == CQNLObject::kTriMesh)
        return static_cast<const CObjTriMesh*>(object)->GetNumPoints();
    return 0;
}

int CDisplayConfValDlg::TotalPoints() const
{
    int n = 0;
    for (const CQNLObject* o : m_Objects)
        n += PointCount(o);
    return n;
}

bool CDisplayConfValDlg::SetValues(const std::vector<float>& values)
{
    if (!values.empty() && static_cast<int>(values.size()) < TotalPoints())
        return false;
    m_Values = values;
    return true;
}

void CDisplayConfValDlg::ValuesFromPointStates()
{
    m_Values.clear();
    for (CQNLObject* o : m_Objects) {
        if (o->GetType() == CQNLObject::kPtCloud)
            for (const CQNLPt& p : static_cast<CObjPtCloud*>(o)->m_Points)
                m_Values.push_back(static_cast<float>(p.state) / kConfidenceScale);
        else if (o->GetType() == CQNLObject::kTriMesh)
            for (const CQNLPt& p : static_cast<CObjTriMesh*>(o)->m_Points)
                m_Values.push_back(static_cast<float>(p.state) / kConfidenceScale);
    }
}

bool CDisplayConfValDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetRange(IDC_RESOLUTION_SLIDER, 1, 10);
    QnlStartDisplayTool(*this);
    if (m_Values.empty())
        ValuesFromPointStates();
    if (!m_Values.empty()) {
        const auto [lo, hi] = std::minmax_element(m_Values.begin(), m_Values.end());
        m_fMinimum = *lo;
        m_fMaximum = *hi;
    }
    m_bSigned = m_fMinimum * m_fMaximum < 0.0f;
    m_nHiddenLine = 1;
    CheckDlgButton(IDC_HIDDEN_LINE, 1);
    HideObjects();
    m_nShading = std::any_of(m_Objects.begin(), m_Objects.end(),
                             [](const CQNLObject* o) { return o->GetType() == CQNLObject::kTriMesh; })
        ? 1
        : 0;
    CheckDlgButton(IDC_SHADING, m_nShading);
    m_nResolution = 4;
    SetDlgItemInt(IDC_RESOLUTION, 4);
    SetPos(IDC_RESOLUTION_SLIDER, 4);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(135), 1);
    m_nActive = 1;
    UpdateViews();
    return true;
}

void CDisplayConfValDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CDisplayConfValDlg::HideObjects()
{
    for (CQNLObject* o : m_Objects) {
        m_SavedToolVisibility.push_back(o->IsVisible());
        o->SetVisible(0);
    }
    if (m_bHideOthers)
        HideOthers();
}

void CDisplayConfValDlg::HideOthers()
{
    m_Others.clear();
    m_SavedOtherVisibility.clear();
    if (!m_pDoc)
        return;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        if (std::find(m_Objects.begin(), m_Objects.end(), o) == m_Objects.end()) {
            m_Others.push_back(o);
            m_SavedOtherVisibility.push_back(o->IsVisible());
            o->SetVisible(0);
        }
}

void CDisplayConfValDlg::ToggleOthers()
{
    if (m_bHideOthers) {
        for (size_t i = 0; i < m_Others.size(); ++i)
            m_Others[i]->SetVisible(m_SavedOtherVisibility[i]);
        m_bHideOthers = false;
    } else {
        HideOthers();
        m_bHideOthers = true;
    }
    UpdateViews();
}

void CDisplayConfValDlg::RestoreObjects()
{
    for (size_t i = 0; i < m_Objects.size() && i < m_SavedToolVisibility.size(); ++i)
        m_Objects[i]->SetVisible(m_SavedToolVisibility[i]);
    if (m_bHideOthers)
        for (size_t i = 0; i < m_Others.size(); ++i)
            m_Others[i]->SetVisible(m_SavedOtherVisibility[i]);
}

void CDisplayConfValDlg::PostNcDestroy()
{
    m_nActive = 0;
    RestoreObjects();
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}

void CDisplayConfValDlg::OnButtonClicked(int id)
{
    if (id == IDC_HIDDEN_LINE) {
        m_nHiddenLine = IsDlgButtonChecked(IDC_HIDDEN_LINE);
        UpdateViews();
    } else if (id == IDC_SHADING) {
        m_nShading = IsDlgButtonChecked(IDC_SHADING);
        UpdateViews();
    } else {
        CInteractionDlg::OnButtonClicked(id);
    }
}

void CDisplayConfValDlg::OnSliderMoved(int id, int pos)
{
    if (id == IDC_RESOLUTION_SLIDER && pos != m_nResolution) {
        m_nResolution = pos;
        SetDlgItemInt(IDC_RESOLUTION, pos);
        UpdateViews();
    }
    CInteractionDlg::OnSliderMoved(id, pos);
}

void CDisplayConfValDlg::OnEditFocusLost(int id)
{
    if (id != IDC_RESOLUTION)
        return;
    bool ok = false;
    const int v = GetDlgItemInt(IDC_RESOLUTION, &ok);
    if (!ok || v < 1 || v > 10) {
        RefuseTypedEdit(IDC_RESOLUTION, "Please enter a number between 1 and 10", std::to_string(m_nResolution));
    } else if (v != m_nResolution) {
        m_nResolution = v;
        SetPos(IDC_RESOLUTION_SLIDER, v);
        UpdateViews();
    }
}

void CDisplayConfValDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_RETURN)
        ToggleOthers();
    else if (key == VK_ESCAPE)
        OnCancel();
}

bool CDisplayConfValDlg::PreTranslateKey(unsigned key)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    OnKeyDown(key, 1, 0);
    return true;
}

void CDisplayConfValDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    int offset = 0;
    for (CQNLObject* o : m_Objects) {
        if (o == object)
            break;
        offset += PointCount(o);
    }
    const size_t at = static_cast<size_t>(offset) + static_cast<size_t>(std::max(0, index));
    const float value = at < m_Values.size() ? m_Values[at] : 0.0f;
    m_PickText = StrFormat("Object %s, point with index %i, confidence value: %f", object->GetName().c_str(), index,
                           value);
    m_Marker[0] = hit[0], m_Marker[1] = hit[1], m_Marker[2] = hit[2];
    m_bMarkerShown = true;
}

bool CDisplayConfValDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    return m_nActive && QnlObjectsExtents(m_Objects, xmin, xmax, ymin, ymax, zmin, zmax);
}

QnlRgb CDisplayConfValDlg::ColorOf(float v) const
{
    if (m_bZeroWhite && v == 0.0f)
        return {1.0f, 1.0f, 1.0f};
    return m_bSigned ? QnlSignedScaleColor(v, m_fMinimum, m_fMaximum) : QnlUnsignedScaleColor(v, m_fMinimum, m_fMaximum);
}

std::vector<float> CDisplayConfValDlg::LegendValues() const
{
    const float m = m_fMinimum, M = m_fMaximum;
    if (m_bSigned)
        return {m, 0.75f * m, 0.5f * m, 0.25f * m, 0.0f, 0.25f * M, 0.5f * M, 0.75f * M, M};
    std::vector<float> values;
    for (int k = 0; k < 9; ++k)
        values.push_back(m + static_cast<float>(k) * (M - m) / 8.0f);
    return values;
}

void CDisplayConfValDlg::DrawOverlay()
{
    if (!m_nActive)
        return;
    const float pointSize = static_cast<float>(m_pApp ? m_pApp->m_nDefaultPtSize : 1);
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    if (m_nHiddenLine)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    size_t running = 0;
    for (CQNLObject* o : m_Objects) {
        const int n = PointCount(o);
        if (n == 0)
            continue;
        // A point without a value (only possible for values from an opener that bypassed the
        // check) is drawn grey.
        auto color = [&](int i) {
            const size_t at = running + static_cast<size_t>(i);
            return at < m_Values.size() ? ColorOf(m_Values[at]) : CQNLSegmentScale::kUndefinedGrey;
        };
        if (o->GetType() == CQNLObject::kTriMesh)
            QnlDrawColoredMesh(static_cast<CObjTriMesh*>(o), m_nShading != 0, color);
        else
            QnlDrawColoredPoints(o, pointSize + static_cast<float>(m_nResolution), n, color);
        running += static_cast<size_t>(n);
    }
    if (m_bMarkerShown)
        QnlDrawPickMarker(m_Marker, pointSize + static_cast<float>(std::max(4, m_nResolution)));
    DrawLegend();
    glPopAttrib();
    DrawHintBanner(m_PickText);
}

void CDisplayConfValDlg::DrawLegend()
{
    const CQNLLegendFrame legend(*this);
    const QnlRgb red{1, 0, 0}, yellow{1, 1, 0}, green{0, 1, 0};
    if (m_bSigned) {
        legend.SignedBar();
    } else {
        legend.Box(9, green, 5, yellow);
        legend.Box(5, yellow, 1, red);
    }
    const std::vector<float> values = LegendValues();
    for (int k = 0; k < 9; ++k)
        legend.Label(values[k], 0.95f + static_cast<float>(k));
}
