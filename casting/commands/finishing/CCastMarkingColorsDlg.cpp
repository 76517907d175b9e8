/*
 * Lets the user set a colour and a tolerance for each marking kind and shows on the model which
 * points would match. Settings flow from the application into m_Stored, through ApplyRows into
 * m_Rows, and from there FindRegion fills m_Regions, which DrawOverlay draws. Edits change only
 * m_Rows; OnOK alone writes them back to the application. m_nCurrentRow names the row that the
 * mouse wheel and a running colour pick act on, and is -1 when there is none.
 */
#include "casting/commands/finishing/CCastMarkingColorsDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "app/program/CQNLApp.h"
#include "app/program/CQNLColorDlg.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/autoconstruct/CCastAutoConstructSettings.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CurveToolView.h"

namespace {

constexpr int kDefaultsButton = 3;

// The colour triple of a colour reference (red in the low byte).
void TripleOf(int reference, unsigned char* triple)
{
    // The reference 0xC08040 gives the triple 64, 128, 192.
    triple[0] = static_cast<unsigned char>(reference & 255);
    triple[1] = static_cast<unsigned char>((reference >> 8) & 255);
    triple[2] = static_cast<unsigned char>((reference >> 16) & 255);
}

// The application's colour and signed compare value of each row.
struct CAppRow {
    int CQNLApp::*colour;
    int CQNLApp::*compare;
};
// The row index is the only link between this table, kRowIds and DefaultKinds, so a change of
// order here must be made in all three.
const CAppRow kAppRows[CCastMarkingColorsDlg::kRows] = {
    {&CQNLApp::m_nDefColRA, &CQNLApp::m_nCompareRA},     {&CQNLApp::m_nDefColBase, &CQNLApp::m_nCompareBase},
    {&CQNLApp::m_nDefColClasp, &CQNLApp::m_nCompareClasp}, {&CQNLApp::m_nDefColOR, &CQNLApp::m_nCompareOR},
    {&CQNLApp::m_nDefColFL, &CQNLApp::m_nCompareFL},
};

// Takes the values from a default-constructed settings object, so the dialog holds no second copy
// of them that could drift.
std::array<CCastMarkingKind, CCastMarkingColorsDlg::kRows> DefaultKinds()
{
    const CCastAutoConstructSettings defaults;
    return {defaults.retentionArea, defaults.base, defaults.clasp, defaults.occlusalRest, defaults.finishLine};
}

} // namespace

CCastMarkingColorsDlg::CCastMarkingColorsDlg() : CInteractionDlg(kTemplate)
{
    m_nInteractionKind = -1;
}

// Text such as "12 x" gives 12 and "-5" gives 0. The clamp works on the long before the cast, so a
// number too large for an int ends at kMaxTolerance instead of wrapping.
int CCastMarkingColorsDlg::ReadTolerance(const std::string& text)
{
    // "%d": optional blanks and sign, then digits; a text without a number reads as 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(value, 0L, static_cast<long>(kMaxTolerance)));
}

// The member pointer chooses which control of the rows is compared, so one search serves check
// boxes, buttons and edit fields. The result -1 tells the caller to try another kind of control.
int CCastMarkingColorsDlg::RowOf(int id, int CRowIds::*which) const
{
    for (int row = 0; row < kRows; ++row)
        if (kRowIds[row].*which == id)
            return row;
    return -1;
}

bool CCastMarkingColorsDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pDoc) {
        auto* model = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("FixedModel", 0));
        // Without vertex colours there is nothing to compare, so such a model is not taken.
        if (model && model->m_bVertexColors) {
            m_pModel = model;
            model->CalcBoundingBox();
            // OnMouseMove needs this grid to find the triangle under the cursor.
            model->UpdateMeshGrid(model->GetAverageEdgeLength());
        }
    }
    // The compare value is kept with its sign here: negative means the row is off, and its
    // magnitude is still the tolerance.
    if (m_pApp)
        for (int row = 0; row < kRows; ++row)
            m_Stored[row] = {m_pApp->*kAppRows[row].colour, m_pApp->*kAppRows[row].compare};
    ApplyRows(true);
    for (CObjPtCloud& region : m_Regions)
        region.SetPointSize(4);
    m_bOverlay = true;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// Splits each signed stored value into a check state and a tolerance. With -12 the box is cleared,
// the field shows 12 but is disabled, and the region is emptied; with 12 the row is on and its
// region is searched.
void CCastMarkingColorsDlg::ApplyRows(bool first)
{
    for (int row = 0; row < kRows; ++row) {
        const CRowIds& ids = kRowIds[row];
        const bool on = m_Stored[row].tolerance >= 0;
        m_Rows[row].colour = m_Stored[row].colour;
        m_Rows[row].tolerance = std::min(std::abs(m_Stored[row].tolerance), kMaxTolerance);
        SetDlgItemText(ids.edit, StrFormat("%d", m_Rows[row].tolerance));
        CheckDlgButton(ids.check, on ? 1 : 0);
        for (int id : {ids.swatch, ids.edit, ids.select})
            EnableDlgItem(id, on);
        EnableDlgItem(ids.pick, on && m_pModel);
        if (on && m_pModel)
            FindRegion(row, m_Rows[row].colour);
        else if (!on)
            m_Regions[row].Clear();
        PaintSwatch(row);
    }
}

void CCastMarkingColorsDlg::PaintSwatch(int row)
{
    const int id = kRowIds[row].swatch;
    // The swatch is a run of full-block characters, so the text colour is what fills it.
    SetDlgItemText(id, "\u2588\u2588\u2588\u2588\u2588\u2588");
    SetDlgItemTextColor(id, IsDlgButtonChecked(kRowIds[row].check) ? m_Rows[row].colour : -1, false);
}

// The colour is a parameter, not read from the row, so that a pick can preview the colour under
// the cursor without changing m_Rows. The tolerance does come from the row and must be set before
// the call.
void CCastMarkingColorsDlg::FindRegion(int row, int colour)
{
    CObjPtCloud& region = m_Regions[row];
    region.Clear();
    if (!m_pModel)
        return;
    unsigned char triple[3];
    TripleOf(colour, triple);
    const float tolerance = static_cast<float>(m_Rows[row].tolerance);
    for (const CQNLPt& p : m_pModel->m_Points) {
        // A distance equal to the tolerance still matches, so tolerance 0 keeps the points at
        // distance 0.
        if (p.state < 0 || CCastAutoLineDetection::ColourDistance(triple, p.colour) > tolerance)
            continue;
        CQNLPt q;
        // The copy is moved 0.01 along the point's normal, so that it lies just off the surface
        // instead of in it.
        q.x = p.x + 0.01f * p.nx;
        q.y = p.y + 0.01f * p.ny;
        q.z = p.z + 0.01f * p.nz;
        q.colour = 0xC0C0C0;
        q.state = 0;
        region.AddPoint(q);
    }
    region.CalcBoundingBox();
}

void CCastMarkingColorsDlg::DrawOverlay()
{
    if (!m_bOverlay)
        return;
    for (int row = 0; row < kRows; ++row) {
        const int c = m_Rows[row].colour;
        // Dividing by 512 halves the brightness: a channel of 255 becomes about 0.5, which sets
        // the overlay apart from a marking of the same colour.
        glColor3f(static_cast<float>(c & 255) / 512.0f, static_cast<float>((c >> 8) & 255) / 512.0f,
                  static_cast<float>((c >> 16) & 255) / 512.0f);
        if (m_Regions[row].GetNumPoints() > 0)
            m_Regions[row].Draw(CQNLObject::kDrawFull, 0);
    }
}

void CCastMarkingColorsDlg::OnButtonClicked(int id)
{
    int row;
    // Each test assigns row and leaves it at -1 when the id is of another kind, so the order
    // matters only if ids were shared. What no row claims goes to the base class, OK and Cancel
    // included.
    if ((row = RowOf(id, &CRowIds::check)) >= 0)
        OnRowCheck(row);
    else if ((row = RowOf(id, &CRowIds::select)) >= 0)
        OnRowSelect(row);
    else if ((row = RowOf(id, &CRowIds::pick)) >= 0)
        OnRowPick(row);
    else if (id == kDefaultsButton)
        OnDefaults();
    else
        CInteractionDlg::OnButtonClicked(id);
}

void CCastMarkingColorsDlg::OnRowCheck(int row)
{
    const CRowIds& ids = kRowIds[row];
    const bool on = IsDlgButtonChecked(ids.check) != 0;
    for (int id : {ids.swatch, ids.edit, ids.select, ids.pick})
        EnableDlgItem(id, on);
    if (on) {
        // Picking needs a coloured model, so without one the pick button enabled above is disabled
        // again.
        if (m_pModel)
            FindRegion(row, m_Rows[row].colour);
        else
            EnableDlgItem(ids.pick, false);
        m_nCurrentRow = row;
    } else {
        m_Regions[row].Clear();
        // With no current row the wheel cannot change the tolerance of a row that was just
        // switched off. Its colour and tolerance stay in m_Rows for when it is checked again.
        m_nCurrentRow = -1;
    }
    PaintSwatch(row);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastMarkingColorsDlg::OnRowSelect(int row)
{
    CQNLColorDlg chooser(m_Rows[row].colour, CQNLColorDlg::CC_RGBINIT);
    if (chooser.DoModal() != IDOK)
        return;
    m_Rows[row].colour = chooser.GetColor();
    PaintSwatch(row);
    FindRegion(row, m_Rows[row].colour);
    m_nCurrentRow = row;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastMarkingColorsDlg::OnEditFocusLost(int id)
{
    const int row = RowOf(id, &CRowIds::edit);
    if (row >= 0)
        OnRowToleranceChanged(row);
}

void CCastMarkingColorsDlg::OnRowToleranceChanged(int row)
{
    const int id = kRowIds[row].edit;
    const int tolerance = ReadTolerance(GetDlgItemText(id));
    // Written back before the early return, so that unusable text is replaced by the number in
    // force even when the tolerance did not change.
    SetDlgItemText(id, StrFormat("%d", tolerance));
    m_nCurrentRow = row;
    if (tolerance == m_Rows[row].tolerance)
        return;
    m_Rows[row].tolerance = tolerance;
    FindRegion(row, m_Rows[row].colour);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

int CCastMarkingColorsDlg::OnMouseWheel(unsigned flags, int delta, int screenX, int screenY)
{
    // Shift or no current row leaves the wheel event unused, which 0 reports; 1 means it was
    // taken, even at the end of the range.
    if ((flags & MK_SHIFT) || m_nCurrentRow < 0)
        return 0;
    const int row = m_nCurrentRow;
    const int id = kRowIds[row].edit;
    const int shown = static_cast<int>(std::strtol(GetDlgItemText(id).c_str(), nullptr, 10));
    // Only the low 16 bits of delta count, read as signed: 120 / 100 steps up by 1, and 65416 is
    // -120 and steps down by 1. The step starts from the number in the field, so typed text not
    // yet taken over counts.
    const int tolerance = std::clamp(shown + static_cast<int>(static_cast<int16_t>(delta)) / 100, 0, kMaxTolerance);
    if (tolerance == m_Rows[row].tolerance)
        return 1;
    SetDlgItemText(id, StrFormat("%d", tolerance));
    m_Rows[row].tolerance = tolerance;
    FindRegion(row, m_Rows[row].colour);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return 1;
}

// ---- Picking a colour on the model --------------------------------------------------------------

void CCastMarkingColorsDlg::OnRowPick(int row)
{
    m_nCurrentRow = row;
    // Only the picked row's preview stays visible; EndPicking searches the others again.
    for (int other = 0; other < kRows; ++other)
        if (other != row)
            m_Regions[other].Clear();
    StartPicking();
}

void CCastMarkingColorsDlg::StartPicking()
{
    m_bPicking = true;
    for (const CRowIds& ids : kRowIds)
        for (int id : {ids.check, ids.select, ids.pick})
            EnableDlgItem(id, false);
    // OK stays disabled until EndPicking, so settings are not saved in the middle of a pick.
    EnableDlgItem(IDOK, false);
    if (m_pView)
        m_pView->SetCursorKind(1);
    QnlProgress().SetStatusText(QnlLoadString(402), 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastMarkingColorsDlg::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_bPicking || !m_pModel || !m_pModel->GetMeshGrid())
        return;
    float origin[3], direction[3];
    if (!QnlCursorRay(m_pView, x, y, origin, direction))
        return;
    int triangle = -1;
    float hit[3];
    m_pModel->GetMeshGrid()->FirstHitOnRay(origin, direction, triangle, hit);
    // Off the model the last colour and its preview stay as they are.
    if (triangle < 0)
        return;
    unsigned char triple[3];
    CCastAutoLineDetection().GetColorAtPoint(m_pModel, triangle, hit, triple);
    // Packs the triple with red in the low byte, the reverse of TripleOf. The row itself keeps its
    // old colour until AcceptPick.
    m_nPickedColour = triple[0] | (triple[1] << 8) | (triple[2] << 16);
    if (m_nCurrentRow >= 0)
        FindRegion(m_nCurrentRow, m_nPickedColour);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastMarkingColorsDlg::AcceptPick()
{
    if (!m_bPicking)
        return;
    if (m_nCurrentRow >= 0) {
        // Must come before EndPicking, which searches the regions again from m_Rows.
        m_Rows[m_nCurrentRow].colour = m_nPickedColour;
        PaintSwatch(m_nCurrentRow);
    }
    EndPicking();
}

// Ends an accepted and an abandoned pick alike. After an abandoned one m_Rows still holds the old
// colour, so the new search also takes back the preview.
void CCastMarkingColorsDlg::EndPicking()
{
    if (!m_bPicking)
        return;
    for (int row = 0; row < kRows; ++row)
        if (IsDlgButtonChecked(kRowIds[row].check))
            FindRegion(row, m_Rows[row].colour);
    m_bPicking = false;
    for (const CRowIds& ids : kRowIds)
        for (int id : {ids.check, ids.select})
            EnableDlgItem(id, true);
    for (const CRowIds& ids : kRowIds)
        EnableDlgItem(ids.pick, m_pModel != nullptr);
    EnableDlgItem(IDOK, true);
    if (m_pView)
        m_pView->SetCursorKind(0);
    QnlProgress().SetStatusText("", 1);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

// Both keys are reported as handled even when no pick runs; AcceptPick and EndPicking then return
// at once.
bool CCastMarkingColorsDlg::PreTranslateKey(unsigned key)
{
    if (key == VK_RETURN) {
        AcceptPick();
        return true;
    }
    if (key == VK_ESCAPE) {
        EndPicking();
        return true;
    }
    return false;
}

void CCastMarkingColorsDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    // 13 and 27 are Return and Escape. Should a key press arrive here as well as in
    // PreTranslateKey, the second call finds m_bPicking false and does nothing.
    if (key == 13)
        AcceptPick();
    else if (key == 27)
        EndPicking();
}

// ---- Defaults, OK and Cancel --------------------------------------------------------------------

void CCastMarkingColorsDlg::OnDefaults()
{
    // The defaults replace every row, so none stays current for the wheel. They reach the
    // application only through OnOK.
    m_nCurrentRow = -1;
    const auto defaults = DefaultKinds();
    for (int row = 0; row < kRows; ++row)
        m_Stored[row] = {defaults[row].colour, defaults[row].tolerance};
    ApplyRows(false);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastMarkingColorsDlg::OnOK()
{
    if (m_pApp) {
        for (int row = 0; row < kRows; ++row) {
            const bool on = IsDlgButtonChecked(kRowIds[row].check) != 0;
            // On at 12 is stored as 12 and off at 12 as -12, the form ApplyRows splits again. Off
            // at 0 therefore comes back as off with tolerance 1.
            const int tolerance = m_Rows[row].tolerance;
            m_pApp->*kAppRows[row].colour = m_Rows[row].colour;
            // A row off at tolerance 0 is stored as -1: -0 would read back as on.
            m_pApp->*kAppRows[row].compare = on ? tolerance : (tolerance == 0 ? -1 : -tolerance);
        }
        m_pApp->SaveMarkingColors();
    }
    m_bOverlay = false;
    CInteractionDlg::OnOK();
}

void CCastMarkingColorsDlg::OnCancel()
{
    m_bOverlay = false;
    // A pick may still be running here, and EndPicking is not called, so the cursor is reset
    // directly.
    if (m_bPicking && m_pView)
        m_pView->SetCursorKind(0);
    CInteractionDlg::OnCancel();
}

// Adds nothing to the rows it is given; it uses the call to register the tool entry point.
static void RegisterMarkingColorsRows(CQNLCommandRows&)
{
    CQNLToolEntryPoints::Get().Register(EQnlTool::kMarkingColors, [](CQNLDoc&, const CQNLToolRequest&) {
        auto* dlg = new CCastMarkingColorsDlg;
        // A dialog that could not be created is deleted here; one that was created outlives this
        // function, which keeps no pointer to it.
        if (!dlg->Create(CCastMarkingColorsDlg::kTemplate))
            delete dlg;
    });
}

static const CQNLCommandSource kMarkingColorsRows(RegisterMarkingColorsRows);
