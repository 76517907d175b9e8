#include "tools/measuring/CCurvaturePlotDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "platform/CQNLViewHost.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "tools/inspection/InspectionDrawing.h"

namespace {

CCurvaturePlotDlg* g_pOpenPlot = nullptr;

const QnlRgb kGrey{0.75f, 0.75f, 0.75f};
const QnlRgb kDarkRed{0.45f, 0.0f, 0.0f};
const QnlRgb kDarkBlue{0.0f, 0.0f, 0.45f};

// t of v between a and b; 1 when the two coincide.
float Ramp(float v, float a, float b)
{
    return b == a ? 1.0f : (v - a) / (b - a);
}

} // namespace

CCurvaturePlotDlg::CCurvaturePlotDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    OnClicked(IDC_AVERAGE, [this] { SelectArray(EArray::kAverage); });
    OnClicked(IDC_MAXVALS, [this] { SelectArray(EArray::kMaximum); });
    OnClicked(IDC_MINVALS, [this] { SelectArray(EArray::kMinimum); });
    g_pOpenPlot = this;
}

CCurvaturePlotDlg::~CCurvaturePlotDlg()
{
    if (g_pOpenPlot == this)
        g_pOpenPlot = nullptr;
}

CCurvaturePlotDlg* CCurvaturePlotDlg::GetOpenPlot()
{
    return g_pOpenPlot;
}

void CCurvaturePlotDlg::SetCurvatures(const std::vector<CSliceCurvature>& curvatures)
{
    m_Records = curvatures;
    const size_t n = curvatures.size();
    m_Average.assign(n, 0.0f);
    m_Maximum.assign(n, 0.0f);
    m_Minimum.assign(n, 0.0f);
    m_Valid.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        const CSliceCurvature& c = curvatures[i];
        m_Valid[i] = c.valid;
        if (!c.valid)
            continue;
        m_Average[i] = c.mean;
        // A mean that is not a number counts as negative.
        if (c.mean >= 0.0f) {
            m_Maximum[i] = c.highestPositive;
            m_Minimum[i] = c.lowestPositive;
        } else {
            m_Maximum[i] = c.lowestNonPositive;
            m_Minimum[i] = c.highestNonPositive;
        }
    }
}

CObjTriMesh* CCurvaturePlotDlg::Mesh() const
{
    return m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
}

const std::vector<float>& CCurvaturePlotDlg::Shown() const
{
    switch (m_Shown) {
    case EArray::kAverage:
        return m_Average;
    case EArray::kMinimum:
        return m_Minimum;
    default:
        return m_Maximum;
    }
}

void CCurvaturePlotDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CCurvaturePlotDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    if (m_pView) {
        // The bottom-left corner on the view's bottom-left corner.
        if (CQNLViewHost* host = m_pView->GetHost()) {
            int left, top, right, bottom, wl, wt, wr, wb;
            host->GetScreenRect(left, top, right, bottom);
            GetWindowRect(wl, wt, wr, wb);
            MoveWindow(left, bottom - (wb - wt));
        }
        m_pView->SetInteractionState(CQNLView::kStatePicking);
        m_pDrawingView = m_pView;
    }
    if (CObjTriMesh* mesh = Mesh()) {
        m_nSavedVisible = mesh->IsVisible();
        mesh->SetVisible(0);
    }
    CheckRadioButton(IDC_AVERAGE, IDC_MINVALS, IDC_MAXVALS);
    m_Shown = EArray::kMaximum;
    UpdateRanges();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    m_bActive = true;
    UpdateViews();
    return true;
}

void CCurvaturePlotDlg::PostNcDestroy()
{
    m_bActive = false;
    if (CObjTriMesh* mesh = Mesh())
        mesh->SetVisible(m_nSavedVisible);
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}

void CCurvaturePlotDlg::SelectArray(EArray array)
{
    m_Shown = array;
    UpdateRanges();
    UpdateViews();
}

void CCurvaturePlotDlg::UpdateRanges()
{
    const std::vector<float>& values = Shown();
    m_fOverallMin = m_fOverallMax = 0.0f;
    if (!values.empty()) {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        m_fOverallMin = *lo;
        m_fOverallMax = *hi;
    }
    m_fPlusMin = 0.0f;
    m_fPlusMax = m_fOverallMax;
    m_fMinusMin = 0.0f;
    m_fMinusMax = m_fOverallMin;
    const std::pair<int, float> edits[] = {
        {IDC_PLUS_MIN, m_fPlusMin}, {IDC_PLUS_MAX, m_fPlusMax}, {IDC_MINUS_MIN, m_fMinusMin}, {IDC_MINUS_MAX, m_fMinusMax}};
    for (const auto& [id, value] : edits)
        SetDlgItemText(id, StrFormat("%.4f", static_cast<double>(value)));
}

void CCurvaturePlotDlg::OnEditFocusLost(int id)
{
    float* limit = id == IDC_PLUS_MAX ? &m_fPlusMax
        : id == IDC_PLUS_MIN          ? &m_fPlusMin
        : id == IDC_MINUS_MAX         ? &m_fMinusMax
        : id == IDC_MINUS_MIN         ? &m_fMinusMin
                                      : nullptr;
    if (!limit)
        return;
    // Text that does not read as a number keeps the limit as it was.
    float value = 0.0f;
    if (std::sscanf(GetDlgItemText(id).c_str(), "%f", &value) == 1)
        *limit = value;
    UpdateViews();
}

QnlRgb CCurvaturePlotDlg::VertexColor(int i) const
{
    const std::vector<float>& values = Shown();
    if (i < 0 || i >= static_cast<int>(values.size()) || !m_Valid[i])
        return kGrey;
    const float v = values[i];
    const float mn = (m_fMinusMin + m_fMinusMax) / 2.0f, mp = (m_fPlusMin + m_fPlusMax) / 2.0f;
    if (v > m_fPlusMax)
        return kDarkRed;
    if (v > 0.0f && v < m_fPlusMin)
        return kGrey;
    if (v < m_fMinusMax)
        return kDarkBlue;
    if (v > m_fMinusMin && v < 0.0f)
        return kGrey;
    if (v < mn)
        return {0.0f, Ramp(v, m_fMinusMax, mn), 1.0f};
    if (v <= m_fMinusMin)
        return {0.0f, 1.0f, m_fMinusMin == mn ? 1.0f : (m_fMinusMin - v) / (m_fMinusMin - mn)};
    if (v < mp)
        return {Ramp(v, m_fPlusMin, mp), 1.0f, 0.0f};
    return {1.0f, m_fPlusMax == mp ? 1.0f : (m_fPlusMax - v) / (m_fPlusMax - mp), 0.0f};
}

std::vector<std::string> CCurvaturePlotDlg::LegendTexts() const
{
    auto text = [](float v) { return QnlLegendText(v); };
    const float dp = m_fPlusMax - m_fPlusMin, dn = m_fMinusMax - m_fMinusMin;
    const std::string middle = m_fPlusMin != m_fMinusMin
        ? StrFormat("%.4f / %.4f", static_cast<double>(m_fPlusMin), static_cast<double>(m_fMinusMin))
        : text(m_fPlusMin);
    return {text(m_fMinusMax),
            text(m_fMinusMin + 0.75f * dn),
            text(m_fMinusMin + 0.5f * dn),
            text(m_fMinusMin + 0.25f * dn),
            middle,
            text(m_fPlusMin + 0.25f * dp),
            text(m_fPlusMin + 0.5f * dp),
            text(m_fPlusMin + 0.75f * dp),
            text(m_fPlusMax)};
}

void CCurvaturePlotDlg::OnPick(CQNLObject* object, int index, int, float* hit, unsigned)
{
    if (!object || object != Mesh())
        return;
    const std::vector<float>& values = Shown();
    const float value = index >= 0 && index < static_cast<int>(values.size()) ? values[index] : 0.0f;
    m_PickText = StrFormat("Object %s, point with index %i, curvature value: %f", object->GetName().c_str(), index,
                           static_cast<double>(value));
    std::copy(hit, hit + 3, m_Picked);
    m_bPicked = true;
    UpdateViews();
}

bool CCurvaturePlotDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    CObjTriMesh* mesh = Mesh();
    if (!m_bActive || !mesh)
        return false;
    mesh->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

void CCurvaturePlotDlg::DrawOverlay()
{
    CObjTriMesh* mesh = Mesh();
    if (!m_bActive || !mesh)
        return;
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glEnable(GL_DEPTH_TEST);
    QnlDrawColoredMesh(mesh, true, [this](int i) { return VertexColor(i); });
    if (m_bPicked)
        QnlDrawPickMarker(m_Picked, static_cast<float>(m_pApp ? m_pApp->m_nDefaultPtSize : 1) + 4.0f);
    DrawLegend();
    glPopAttrib();
    DrawHintBanner(m_PickText);
}

void CCurvaturePlotDlg::DrawLegend() const
{
    const CQNLLegendFrame legend(*this);
    legend.SignedBar();
    const std::vector<std::string> texts = LegendTexts();
    for (size_t k = 0; k < texts.size(); ++k)
        legend.Label(texts[k], 0.95f + static_cast<float>(k));
    if (m_fOverallMax > m_fPlusMax) {
        legend.Box(9.5f, kDarkRed, 9.25f, kDarkRed);
        legend.Label(m_fOverallMax, 9.45f);
    }
    if (m_fMinusMax > m_fOverallMin) {
        legend.Box(0.75f, kDarkBlue, 0.5f, kDarkBlue);
        legend.Label(m_fOverallMin, 0.45f);
    }
}
