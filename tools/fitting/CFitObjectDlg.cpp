/*
 * Drives the dialog from two tables, one with the control ids of each constraint row and one with
 * the rows and fit types each shape offers. A fit type button first resets the rows it concerns,
 * then OnConstraintMode derives m_nModes and the enabled state of the edits from the N, S and F
 * buttons. OnOK reads all numbers into local copies before it stores them, so a refused number
 * leaves the value fields as they were.
 */
#include "tools/fitting/CFitObjectDlg.h"

#include "platform/CQNLNumberFields.h"

namespace {

// Indexed by Row, so the order must match that enum. A 0 marks an absent label or edit, while each
// row has all three buttons, in the order of Choice.
const CFitObjectDlg::RowIds kRows[CFitObjectDlg::kRowCount] = {
    {{1399, 0}, {1403, 1404, 1405}, {1450, 1453, 1454}},
    {{1401, 0}, {1406, 1408, 1411}, {1447, 1448, 1449}},
    {{1417, 0}, {1420, 1421, 1422}, {1451, 1455, 1456}},
    {{1407, 0}, {1412, 0, 0}, {1452, 1457, 1458}},
    {{1409, 1416}, {1415, 0, 0}, {1459, 1460, 1461}},
};

// What each shape kind offers: caption, rows enabled, the enclosing types, the tangential type.
struct ShapeLayout {
    const char* caption;
    bool rows[CFitObjectDlg::kRowCount];
    bool enclosing;
    bool tangential;
};

// Indexed by m_nShapeKind; entry 0 also serves any kind outside 1 to 7. The row flags give only
// the first state, since OnInitDialog then runs OnChebyshev, which enables the position row for
// every kind.
const ShapeLayout kShapes[] = {
    {"Fit Object", {false, false, false, false, false}, true, true},
    {"Fit Line", {true, true, true, false, false}, false, true},
    {"Fit Line 3D", {true, true, false, false, false}, false, true},
    {"Fit Plane", {true, true, false, false, false}, false, true},
    {"Fit Circle", {true, true, false, true, false}, true, false},
    {"Fit Cylinder", {true, true, false, true, false}, true, false},
    {"Fit Sphere", {true, false, false, true, false}, true, false},
    {"Fit Cone", {true, true, false, false, true}, true, false},
};

} // namespace

const CFitObjectDlg::RowIds& CFitObjectDlg::Ids(int row)
{
    return kRows[row];
}

CFitObjectDlg::CFitObjectDlg() : CQNLDialog(IDD)
{
    m_FloatFormat = "%g";
    OnClicked(IDC_CHEBYSHEV, [this] { OnChebyshev(); });
    OnClicked(IDC_CIRCUMSCRIBING, [this] { OnEnclosing(1); });
    OnClicked(IDC_INSCRIBING, [this] { OnEnclosing(2); });
    OnClicked(IDC_TANGENTIAL, [this] { OnTangential(); });
    for (const RowIds& row : kRows)
        for (int id : row.buttons)
            OnClicked(id, [this] { OnConstraintMode(); });
}

// Maps a row and an edit column to the field behind it. The radius and half angle rows have one
// value and give null for k above 0, so callers check the edit id before they use the pointer.
double* CFitObjectDlg::Value(int row, int k)
{
    switch (row) {
    case kPosition: return &m_dPosition[k];
    case kDirection1: return &m_dDirection1[k];
    case kDirection2: return &m_dDirection2[k];
    case kRadius: return k == 0 ? &m_dRadius : nullptr;
    default: return k == 0 ? &m_dHalfAngle : nullptr;
    }
}

void CFitObjectDlg::EnableLabels(int row, bool enable)
{
    for (int id : kRows[row].labels)
        if (id)
            EnableDlgItem(id, enable);
}

void CFitObjectDlg::EnableButtons(int row, bool enable)
{
    for (int id : kRows[row].buttons)
        EnableDlgItem(id, enable);
}

void CFitObjectDlg::EnableRow(int row, bool enable)
{
    EnableLabels(row, enable);
    EnableButtons(row, enable);
}

void CFitObjectDlg::Choose(int row, int choice)
{
    const int* b = kRows[row].buttons;
    for (int k = 0; k < 3; ++k)
        CheckDlgButton(b[k], k == choice ? 1 : 0);
}

bool CFitObjectDlg::IsChosen(int row, int choice) const
{
    return IsDlgButtonChecked(kRows[row].buttons[choice]) != 0;
}

// Finds the field by searching the id table; an id that belongs to neither a row nor the probe
// radius changes nothing and gives false.
bool CFitObjectDlg::SetKeptNumber(int id, double value)
{
    double* kept = id == IDC_PROBE_RADIUS ? &m_dProbeRadius : nullptr;
    for (int row = 0; row < kRowCount && !kept; ++row)
        for (int k = 0; k < 3; ++k)
            if (kRows[row].edits[k] == id)
                kept = Value(row, k);
    if (kept)
        *kept = value;
    return kept != nullptr;
}

bool CFitObjectDlg::OnInitDialog()
{
    for (int row = 0; row < kRowCount; ++row)
        for (int k = 0; k < 3; ++k)
            if (kRows[row].edits[k])
                SetDlgItemFloat(kRows[row].edits[k], *Value(row, k));
    SetDlgItemFloat(IDC_PROBE_RADIUS, m_dProbeRadius);

    const bool known = m_nShapeKind >= 1 && m_nShapeKind <= 7;
    const ShapeLayout& shape = kShapes[known ? m_nShapeKind : 0];
    SetWindowText(shape.caption);
    for (int row = 0; row < kRowCount; ++row)
        EnableRow(row, shape.rows[row]);
    EnableDlgItem(IDC_CIRCUMSCRIBING, shape.enclosing);
    EnableDlgItem(IDC_INSCRIBING, shape.enclosing);
    EnableDlgItem(IDC_TANGENTIAL, shape.tangential);

    for (int row = 0; row < kRowCount; ++row) {
        Choose(row, kN);
        m_nModes[row] = 0;
    }
    OnConstraintMode();
    // OnChebyshev below sets the type to 0, so the dialog opens with that type whatever the field
    // held.
    m_nFitType = -1;
    CheckRadioButton(IDC_CHEBYSHEV, IDC_TANGENTIAL, IDC_CHEBYSHEV);
    OnChebyshev();
    return true;
}

// Lifts what the enclosing and tangential types blocked: the position row, and for a cone the half
// angle row, can be used again. Position and radius go back to N, so an S or F chosen there is
// lost.
void CFitObjectDlg::OnChebyshev()
{
    m_nFitType = 0;
    const int kind = m_nShapeKind;
    EnableButtons(kRadius, !(kind >= 1 && kind <= 3));
    if (kind >= 4 && kind <= 7)
        EnableDlgItem(kRows[kRadius].labels[0], true);
    if (kind == 7)
        EnableRow(kHalfAngle, true);
    Choose(kRadius, kN);
    m_nModes[kRadius] = 0;
    Choose(kPosition, kN);
    m_nModes[kPosition] = 0;
    EnableRow(kPosition, true);
    OnConstraintMode();
}

// Sets the radius row to N and blocks it. For a cone the half angle is blocked as N too, which
// leaves the position as the constraint that must be F, and its buttons are locked on that choice.
void CFitObjectDlg::OnEnclosing(int type)
{
    m_nFitType = type;
    Choose(kRadius, kN);
    EnableRow(kRadius, false);
    m_nModes[kRadius] = 0;
    if (m_nShapeKind == 7) {
        Choose(kHalfAngle, kN);
        EnableRow(kHalfAngle, false);
        Choose(kPosition, kF);
        EnableButtons(kPosition, false);
    }
    // Also brings m_nModes up to date for the two cone rows, whose buttons were changed above
    // without it.
    OnConstraintMode();
}

void CFitObjectDlg::OnTangential()
{
    m_nFitType = 3;
    Choose(kPosition, kN);
    EnableRow(kPosition, false);
    m_nModes[kPosition] = 0;
    OnConstraintMode();
}

void CFitObjectDlg::OnConstraintMode()
{
    // An enclosing cone needs its apex or its half angle fixed: the apex then is.
    if (m_nShapeKind == 7 && (m_nFitType == 1 || m_nFitType == 2) && !IsChosen(kPosition, kF) &&
        !IsChosen(kHalfAngle, kF)) {
        Choose(kPosition, kF);
        m_nModes[kPosition] = 2;
    }
    // With S chosen for the position, its three edits are enabled and its mode becomes 1; F gives
    // 2, and N disables the edits and gives 0.
    for (int row : {kHalfAngle, kDirection1, kDirection2, kPosition, kRadius}) {
        const bool estimated = IsChosen(row, kN);
        for (int id : kRows[row].edits)
            if (id)
                EnableDlgItem(id, !estimated);
        m_nModes[row] = estimated ? 0 : (IsChosen(row, kS) ? 1 : 2);
    }
}

void CFitObjectDlg::OnOK()
{
    double read[kRowCount][3] = {};
    for (int row = 0; row < kRowCount; ++row)
        for (int k = 0; k < 3; ++k) {
            const int id = kRows[row].edits[k];
            // An id of 0 skips the missing edits of the one-value rows. The scan runs row by row,
            // so with several bad edits the message and the focus go to the first one.
            if (id && !GetDlgItemDouble(id, read[row][k])) {
                AfxMessageBox(QnlNumberRefusal(false, false, false, 0.0, 0.0));
                GotoDlgCtrl(id);
                return;
            }
        }
    double probe = 0.0;
    if (!GetDlgItemDouble(IDC_PROBE_RADIUS, probe)) {
        AfxMessageBox(QnlNumberRefusal(false, false, false, 0.0, 0.0));
        GotoDlgCtrl(IDC_PROBE_RADIUS);
        return;
    }
    for (int row = 0; row < kRowCount; ++row)
        for (int k = 0; k < 3; ++k)
            if (kRows[row].edits[k])
                *Value(row, k) = read[row][k];
    m_dProbeRadius = probe;
    EndDialog(IDOK);
}
