/*
 * Lets the user fill the holes of a freshly meshed cloud one at a time. MeshSource empties
 * m_Objects, and the hole borders then take its place in the order of the list entries, so one
 * position addresses both. A list selection is remembered by OnSelchangeHoleList for OnFillHole,
 * and a pick in a view runs both in turn. A successful fill collects the patch and removes entry
 * and border together.
 */
#include "tools/scanmodules/CVeltFillHoleDlg.h"

#include <GL/gl.h>

#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

namespace {
// The display flag that closes a polyline.
constexpr unsigned kLineClosed = 2;
} // namespace

CVeltFillHoleDlg::CVeltFillHoleDlg() : CVeltFillHoleTool(IDD)
{
    m_nInteractionKind = 1;
    OnClicked(IDC_FILL_HOLE, [this] { OnFillHole(); });
    OnSelChange(IDC_HOLE_LIST, [this] { OnSelchangeHoleList(); });
}

bool CVeltFillHoleDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (!MeshSource()) {
        EnableDlgItem(IDC_FILL_HOLE, false);
        EnableDlgItem(IDOK, false);
        AfxMessageBox("Meshing failed!");
        QnlProgress().SetStatusText("Cancel fill hole", 0);
        return true;
    }
    EnableDlgItem(IDC_FILL_HOLE, true);
    for (int i = 0; i < m_FillHoles.GetNumHoles(); ++i) {
        CObjPtCloud* border = m_FillHoles.GetBorder(i);
        border->SetPointSize(2.0f);
        border->SetDisplayMode(CQNLObject::kPolyline);
        border->m_DisplayFlags |= kLineClosed;
        const int entry = AddString(IDC_HOLE_LIST, StrFormat("Hole%d", i));
        // The hole number travels with the entry because positions shift: once Hole0 is gone,
        // Hole1 stands at position 0 but still carries its own number.
        SetItemData(IDC_HOLE_LIST, entry, border->m_nScanId);
        m_Objects.push_back(border);
        // Overwritten in each pass, so the last border remains; without holes it stays null.
        m_pBottomBorder = border;
    }
    // A single entry is not preselected; the user has to choose it.
    if (GetCount(IDC_HOLE_LIST) > 1) {
        SetCurSel(IDC_HOLE_LIST, 0);
        OnSelchangeHoleList();
    }
    m_nActive = 1;
    UpdateViews();
    return true;
}

void CVeltFillHoleDlg::OnSelchangeHoleList()
{
    const int position = GetCurSel(IDC_HOLE_LIST);
    if (position == -1 || position == m_nSelectedPosition)
        return;
    m_nSelectedPosition = position;
    m_nSelectedHole = static_cast<int>(GetItemData(IDC_HOLE_LIST, position));
    SetDlgItemText(IDC_HOLE_INFO, StrFormat("Hole%d, area = %5.3f mm^2", m_nSelectedHole,
                                            static_cast<double>(m_FillHoles.GetArea(m_nSelectedHole))));
    UpdateViews();
}

void CVeltFillHoleDlg::OnFillHole()
{
    if (m_nSelectedPosition < 0 || !m_nActive)
        return;
    {
        CQNLWaitCursor wait;
        // A non-zero result leaves list and selection untouched. The enclosing block ends the wait
        // cursor before the lists are updated.
        if (m_FillHoles.FillHoleAt(m_pMeshed, m_pGrid, m_nSelectedHole, false) != 0)
            return;
    }
    // Needs the hole number, which is reset further down.
    AddPatch(m_nSelectedHole);
    // The list entries and the tool's borders run position by position.
    m_Objects.erase(m_Objects.begin() + m_nSelectedPosition);
    DeleteString(IDC_HOLE_LIST, m_nSelectedPosition);
    SetCurSel(IDC_HOLE_LIST, -1);
    // Without this reset, the entry that moves up into the freed position would count as already
    // selected in OnSelchangeHoleList and be ignored.
    m_nSelectedPosition = -1;
    m_nSelectedHole = -1;
    SetDlgItemText(IDC_HOLE_INFO, "");
    UpdateViews();
}

void CVeltFillHoleDlg::OnPick(CQNLObject* object, int, int, float*, unsigned)
{
    if (!object)
        return;
    for (int entry = 0; entry < GetCount(IDC_HOLE_LIST); ++entry) {
        if (GetItemData(IDC_HOLE_LIST, entry) != object->m_nScanId)
            continue;
        SetCurSel(IDC_HOLE_LIST, entry);
        // Does nothing if the entry was already selected; the remembered hole is then still the
        // right one for OnFillHole.
        OnSelchangeHoleList();
        OnFillHole();
        return;
    }
}

void CVeltFillHoleDlg::DrawOverlay()
{
    if (!m_nActive || !m_pMeshed)
        return;
    DrawMeshed();
    glColor3f(0.5f, 0.0f, 0.0f);
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (static_cast<int>(i) != m_nSelectedPosition)
            m_Objects[i]->Draw(1, 0);
    // Drawn apart from the list because it stays visible after its entry has been filled and
    // removed.
    if (m_pBottomBorder)
        m_pBottomBorder->Draw(1, 0);
    if (m_nSelectedPosition >= 0 && m_nSelectedPosition < static_cast<int>(m_Objects.size())) {
        glColor3f(1.0f, 0.1f, 0.7f);
        m_Objects[static_cast<size_t>(m_nSelectedPosition)]->Draw(1, 0);
    }
    DrawPatches();
}
