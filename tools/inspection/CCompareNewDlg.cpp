/*
 * Measures the deviations between measured and nominal objects once, on opening, and then lets the
 * user change how they are displayed. The fields keep an order among themselves: the tolerance
 * never exceeds the display range, which in turn is limited by the distance checked. Edits are
 * tested when they lose the focus, and a refused one falls back to the last accepted value. Both
 * object lists are hidden while the window is open and get their saved visibility back in
 * PostNcDestroy.
 */
#include "tools/inspection/CCompareNewDlg.h"

#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "app/view/ToolDialogPlacement.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLNumberFields.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlPaths.h"
#include "platform/StrFormat.h"
#include "tools/inspection/InspectionDrawing.h"

namespace {
constexpr int kAdvancedControls[] = {CCompareNewDlg::IDC_SHOW_OUT_OF_RANGE, CCompareNewDlg::IDC_HIDE_NOMINAL,
                                     CCompareNewDlg::IDC_HIDDEN_LINE, CCompareNewDlg::IDC_SHADING,
                                     CCompareNewDlg::IDC_RESOLUTION};
// The smallest step the range fields show ("%.4f").
constexpr float kShownStep = 0.0001f;
} // namespace

CCompareNewDlg::CCompareNewDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    m_ReportBase = QnlDataFolder();
}

CCompareNewDlg::~CCompareNewDlg() = default;

bool CCompareNewDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    QnlStartDisplayTool(*this);
    // The heights must be recorded while the window is still unfolded; the ShowAdvanced call that
    // follows already cuts it.
    m_Fold.Record(*this, IDC_ADVANCED);
    ShowAdvanced(false);

    // Distances that were set before the window opened are used as they are, without a new
    // calculation.
    if (!m_pDistances) {
        m_pDistances = std::make_unique<CQNLNominalDistances>(m_fMaxDistance);
        m_pDistances->Calculate(m_Nominal, m_Objects);
    }

    const CQNLDistanceStats& stats = m_pDistances->Stats();
    // The larger magnitude makes the range symmetrical about zero: deviations from -0.8 to 0.5
    // give 0.8. The test below is written as a negation so that a range that is not a number also
    // falls back to the distance checked.
    m_fDisplayRange = std::max(std::fabs(stats.maximum), std::fabs(stats.minimum));
    // Deviations that all show as 0.0000 (a surface measured against itself, or nothing within
    // reach) give no scale of their own: the display range opens at the distance checked, so
    // that the tolerance field takes a positive tolerance from the start.
    if (!(m_fDisplayRange >= kShownStep / 2))
        m_fDisplayRange = m_fMaxDistance;
    // A display range of 0.8 opens with a tolerance of 0.08.
    m_fTolerance = m_fDisplayRange / 10.0f;
    m_nSegments = 11;
    SetDlgItemText(IDC_DISPLAY_RANGE, StrFormat("%.4f", m_fDisplayRange));
    SetDlgItemText(IDC_TOLERANCE_RANGE, StrFormat("%.4f", m_fTolerance));
    SetDlgItemInt(IDC_COLOR_SEGMENTS, m_nSegments);
    for (int id : {IDC_HIDDEN_LINE, IDC_SHADING, IDC_HIDE_NOMINAL, IDC_SHOW_OUT_OF_RANGE})
        CheckDlgButton(id, 1);
    ResetContent(IDC_RESOLUTION);
    for (int r = 1; r <= 9; ++r)
        AddString(IDC_RESOLUTION, std::to_string(r));
    // The value 4 and the list index 3 name the same entry, since the entries start at 1.
    m_nResolution = 4;
    SetCurSel(IDC_RESOLUTION, 3);

    // The flags are saved in list order, because PostNcDestroy restores them by index. Hiding the
    // nominal objects here matches the button checked above.
    for (CQNLObject* o : m_Nominal) {
        m_SavedNominalVisibility.push_back(o->IsVisible());
        o->SetVisible(0);
    }
    for (CQNLObject* o : m_Objects) {
        m_SavedMeasuredVisibility.push_back(o->IsVisible());
        o->SetVisible(0);
    }
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    m_nState = 1;
    UpdateViews();
    return true;
}

void CCompareNewDlg::ShowAdvanced(bool expanded)
{
    m_Fold.Apply(*this, IDC_MORE, expanded);
    // While folded, the controls lie below the cut edge of the window; disabling them keeps the
    // keyboard from reaching them there.
    for (int id : kAdvancedControls)
        EnableDlgItem(id, expanded);
}

void CCompareNewDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCompareNewDlg::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_REPORT:
        OnReport();
        return;
    case IDC_MORE:
        ShowAdvanced(!m_Fold.IsExpanded());
        return;
    case IDC_HIDE_NOMINAL:
        // This changes the objects themselves, but the visibility saved on opening stays untouched
        // and still applies on closing.
        for (CQNLObject* o : m_Nominal)
            o->SetVisible(IsDlgButtonChecked(IDC_HIDE_NOMINAL) ? 0 : 1);
        UpdateViews();
        return;
    case IDC_HIDDEN_LINE:
    case IDC_SHOW_OUT_OF_RANGE:
    case IDC_SHADING:
        UpdateViews();
        return;
    default:
        CInteractionDlg::OnButtonClicked(id);
    }
}

void CCompareNewDlg::OnSelectionChanged(int id)
{
    if (id != IDC_RESOLUTION) {
        CInteractionDlg::OnSelectionChanged(id);
        return;
    }
    const std::string text = GetLBText(IDC_RESOLUTION, GetCurSel(IDC_RESOLUTION));
    m_nResolution = std::atoi(text.c_str());
    m_pMonitor->Log(text);
    UpdateViews();
}

bool CCompareNewDlg::TakesRange(int id, float hi, float& value) const
{
    double v = 0.0;
    // The range test is written as a negated "inside" so that a value that is not a number fails
    // it too. On failure the caller's value is left unchanged.
    if (!QnlParseWholeNumber(GetDlgItemText(id), v) || !(v >= 0.0 && v <= hi))
        return false;
    value = static_cast<float>(v);
    return true;
}

const CQNLNumberField* CCompareNewDlg::NumberField(int id) const
{
    // The limits are put together at each request because they move: the tolerance's upper limit
    // is the display range of that moment. Other fields keep what the base class declares.
    const CQNLNumberField* declared = CInteractionDlg::NumberField(id);
    if (id == IDC_DISPLAY_RANGE)
        return m_DisplayRangeField.Now(declared, 0.0, m_fMaxDistance,
                                       StrFormat("Please enter a number between 0 and %.4f", m_fMaxDistance));
    if (id == IDC_TOLERANCE_RANGE)
        return m_ToleranceField.Now(declared, 0.0, m_fDisplayRange,
                                    StrFormat("Please enter a number between 0 and %.4f", m_fDisplayRange));
    return declared;
}

void CCompareNewDlg::OnEditFocusLost(int id)
{
    if (id == IDC_DISPLAY_RANGE) {
        // The typed text is kept because the tolerance field may have to show the same number in
        // the same spelling.
        const std::string typed = GetDlgItemText(IDC_DISPLAY_RANGE);
        float v = 0.0f;
        // A text without a number (or "nan") counts as out of range.
        if (!TakesRange(IDC_DISPLAY_RANGE, m_fMaxDistance, v)) {
            RefuseTypedEdit(IDC_DISPLAY_RANGE, StrFormat("Please enter a number between 0 and %.4f", m_fMaxDistance),
                            StrFormat("%.4f", m_fDisplayRange));
        } else if (v != m_fDisplayRange) {
            m_fDisplayRange = v;
            // A smaller display range pulls the tolerance down with it: at a tolerance of 0.08,
            // entering 0.05 sets both to 0.05. A tolerance that still fits is left alone.
            if (m_fTolerance > v) {
                m_fTolerance = v;
                SetDlgItemText(IDC_TOLERANCE_RANGE, typed);
            }
            UpdateViews();
        }
    } else if (id == IDC_TOLERANCE_RANGE) {
        float v = 0.0f;
        if (!TakesRange(IDC_TOLERANCE_RANGE, m_fDisplayRange, v)) {
            RefuseTypedEdit(IDC_TOLERANCE_RANGE, StrFormat("Please enter a number between 0 and %.4f", m_fDisplayRange),
                            StrFormat("%.4f", m_fTolerance));
        } else if (v != m_fTolerance) {
            m_fTolerance = v;
            UpdateViews();
        }
    } else if (id == IDC_COLOR_SEGMENTS) {
        bool ok = false;
        const int v = GetDlgItemInt(IDC_COLOR_SEGMENTS, &ok);
        // An odd count leaves one segment in the middle with equally many on either side; 12 is
        // refused and 13 is taken.
        if (!ok || v < 5 || v > 29 || v % 2 == 0) {
            RefuseTypedEdit(IDC_COLOR_SEGMENTS, "Please enter an odd number between 5 and 29", std::to_string(m_nSegments));
        } else if (v != m_nSegments) {
            m_nSegments = v;
            UpdateViews();
        }
    }
}

void CCompareNewDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    // The hit point is taken over only when a text was found for it, so the point and the text
    // stay a pair.
    if (m_pDistances && QnlDistancePickText(*m_pDistances, m_Objects, object, index, m_PickText))
        m_Picked[0] = hit[0], m_Picked[1] = hit[1], m_Picked[2] = hit[2];
    m_bPicked = true;
}

bool CCompareNewDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    // The state is 1 only from the end of OnInitDialog until PostNcDestroy, so outside that time
    // no box is reported.
    return m_nState == 1 && QnlObjectsExtents(m_Objects, xmin, xmax, ymin, ymax, zmin, zmax);
}

void CCompareNewDlg::PostNcDestroy()
{
    m_nState = 0;
    // The second bound covers a window that was never initialised: its saved list is empty and no
    // object is touched.
    for (size_t i = 0; i < m_Nominal.size() && i < m_SavedNominalVisibility.size(); ++i)
        m_Nominal[i]->SetVisible(m_SavedNominalVisibility[i]);
    for (size_t i = 0; i < m_Objects.size() && i < m_SavedMeasuredVisibility.size(); ++i)
        m_Objects[i]->SetVisible(m_SavedMeasuredVisibility[i]);
    m_pDistances.reset();
    // The views are redrawn only now, with the visibility restored and the distances gone, so that
    // they show the document as it was before the tool.
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}
