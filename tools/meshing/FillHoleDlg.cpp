/*
 * Finds the holes of a copy of the mesh and fills them one by one. The hole list, m_Objects and
 * m_nSelectedPosition share one position order, while m_nSelectedHole is the filler's own number
 * for a hole and does not shift. List clicks and picks both go through OnSelchangeHoleList, which
 * OnFillHole relies on for the selection. Patches stay separate until OnOK merges them and hands
 * over the copy; PostNcDestroy deletes a copy still held.
 */
#include "tools/meshing/FillHoleDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"

FillHoleDlg::FillHoleDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    OnClicked(IDC_FILL_HOLE, [this] { OnFillHole(); });
    OnSelChange(IDC_HOLE_LIST, [this] { OnSelchangeHoleList(); });
}

FillHoleDlg::~FillHoleDlg()
{
    m_Objects.clear();
    m_FillHole.ClearHoles();
    m_FilledPatches.clear();
}

bool FillHoleDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    m_pSource = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    // From here on m_Objects holds the hole borders instead of the selection, one for each list
    // entry in the same order.
    m_Objects.clear();
    if (!m_pSource)
        return true;
    {
        CQNLWaitCursor wait;
        m_pWorkingCopy = new CObjTriMesh;
        *m_pWorkingCopy = *m_pSource;
        m_pSource->SetVisible(0);
        m_pWorkingCopy->SetDisplayMode(m_pSource->GetDisplayMode());
        const int holes = m_FillHole.FindHoles(m_pWorkingCopy, -1.0f, true);
        for (int i = 0; i < holes; ++i) {
            CObjPtCloud* border = m_FillHole.GetHoleBoundary(i);
            border->SetPointSize(2.0f);
            border->SetDisplayMode(CQNLObject::kPolyline);
            border->m_DisplayFlags |= 2;
            const int entry = AddString(IDC_HOLE_LIST, StrFormat("Hole%d", i));
            // The entry carries the hole's number because its position changes as earlier entries
            // are deleted.
            SetItemData(IDC_HOLE_LIST, entry, border->m_nScanId);
            m_Objects.push_back(border);
        }
    }
    if (GetCount(IDC_HOLE_LIST) > 1)
        SetCurSel(IDC_HOLE_LIST, 0);
    OnSelchangeHoleList();
    m_nDrawing = 1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

void FillHoleDlg::OnSelchangeHoleList()
{
    const int position = GetCurSel(IDC_HOLE_LIST);
    // Selecting the same position again does nothing, so code that removes entries must reset
    // m_nSelectedPosition.
    if (position == -1 || position == m_nSelectedPosition)
        return;
    m_nSelectedPosition = position;
    m_nSelectedHole = static_cast<int>(GetItemData(IDC_HOLE_LIST, position));
    const float area = m_FillHole.GetHoleSize(m_nSelectedHole);
    const CObjPtCloud* border = m_FillHole.GetHoleBoundary(m_nSelectedHole);
    const int points = border ? border->GetNumPoints() : 0;
    SetDlgItemText(IDC_HOLE_INFO, StrFormat("Hole%d: %d points, area = %5.3f mm^2", m_nSelectedHole, points,
                                            static_cast<double>(area)));
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void FillHoleDlg::OnFillHole()
{
    if (m_nSelectedPosition < 0 || m_nSelectedHole < 0)
        return;
    CQNLWaitCursor wait;
    if (m_pApp)
        m_pApp->SetStatusText("Filling hole...", 0);
    // Success takes both a zero result and an existing patch. On failure the entry, border and
    // selection stay, so the hole can be tried again.
    if (m_FillHole.FillHole(m_nSelectedHole, -1, 0) != 0 || !m_FillHole.GetHolePatch(m_nSelectedHole)) {
        if (m_pApp)
            m_pApp->SetStatusText("Ready", 0);
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        AfxMessageBox("Filling failed!");
        return;
    }
    m_FilledPatches.push_back(m_FillHole.GetHolePatch(m_nSelectedHole));
    // The list entries and the tool's borders stay aligned position by position.
    m_Objects.erase(m_Objects.begin() + m_nSelectedPosition);
    DeleteString(IDC_HOLE_LIST, m_nSelectedPosition);
    SetCurSel(IDC_HOLE_LIST, -1);
    // Without this reset, the entry that moves up into the freed position would look unchanged to
    // OnSelchangeHoleList: after filling position 1, the former entry 2 sits at 1.
    m_nSelectedPosition = -1;
    m_nSelectedHole = -1;
    SetDlgItemText(IDC_HOLE_INFO, "");
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    if (m_pApp)
        m_pApp->SetStatusText("Ready", 0);
}

void FillHoleDlg::OnPick(CQNLObject* object, int, int, float*, unsigned)
{
    if (!object)
        return;
    for (int entry = 0; entry < GetCount(IDC_HOLE_LIST); ++entry) {
        // The number alone could also match an unrelated object, so the picked pointer must be one
        // of the listed borders too.
        if (GetItemData(IDC_HOLE_LIST, entry) == object->m_nScanId &&
            std::find(m_Objects.begin(), m_Objects.end(), object) != m_Objects.end()) {
            SetCurSel(IDC_HOLE_LIST, entry);
            // Called directly, since a list box sends no selection notice when code sets the
            // selection. If the entry was already selected it returns early, and the fill uses the
            // current hole.
            OnSelchangeHoleList();
            OnFillHole();
            // The fill may have deleted this entry, so the loop must not go on.
            return;
        }
    }
}

void FillHoleDlg::DrawOverlay()
{
    if (!m_nDrawing || !m_pWorkingCopy || !m_pWorkingCopy->IsVisible())
        return;
    QnlSetDrawColorRef(m_pWorkingCopy->GetColor());
    m_pWorkingCopy->Draw(1, 0);
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        if (static_cast<int>(i) == m_nSelectedPosition)
            glColor3f(1.0f, 0.1f, 0.7f);
        else
            glColor3f(0.5f, 0.0f, 0.0f);
        m_Objects[i]->Draw(1, 0);
    }
    for (CObjTriMesh* patch : m_FilledPatches) {
        QnlSetDrawColor(0.0f, 1.0f, 0.0f);
        patch->Draw(1, 0);
    }
}

bool FillHoleDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (!m_nDrawing || !m_pSource)
        return CInteractionDlg::GetExtents(xmin, xmax, ymin, ymax, zmin, zmax);
    m_pSource->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

void FillHoleDlg::OnOK()
{
    if (m_pSource && m_pWorkingCopy && m_pDoc) {
        m_pSource->SetVisible(1);
        m_pDoc->m_Undo.Begin("Fill Hole");
        // Merging comes before the hand-over, while the dialog still holds the working copy.
        m_FillHole.MergeAllPatches();
        CObjTriMesh* result = m_pWorkingCopy;
        // The document owns the copy from here on; the null keeps PostNcDestroy from deleting it.
        m_pWorkingCopy = nullptr;
        m_pDoc->AddObject(m_pSource, result, 0);
        result->SetGroupName("Filled");
    }
    CInteractionDlg::OnOK();
}

void FillHoleDlg::PostNcDestroy()
{
    delete m_pWorkingCopy;
    m_pWorkingCopy = nullptr;
    if (m_pSource)
        m_pSource->SetVisible(1);
    // Cleared before the update so that the redraw no longer shows the overlay or asks for its
    // extents.
    m_nDrawing = 0;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
