// The parameter dialog of 2-D and 3-D modelling and the command entry that opens it.
#include "tools/modelling/C3DModelParamsDlg.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLViewFrame.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/StrFormat.h"
#include "tools/modelling/C2DModellingDlg.h"
#include "tools/modelling/C3DModellingDlg.h"

namespace {
// Asks for the largest radius, the largest material and the boundary meshes, then opens the 2-D or
// 3-D modelling tool with them. QnlStartModelling fills in defaults and candidates before creating
// the dialog, and the candidates are kept as ids that are looked up in the document whenever they
// are needed. The filter, the list and picks in the view all end in OnSelChangeList, which passes
// the selection on as highlights. OnOK only stores the input; PostNcDestroy opens the tool after
// the dialog has closed.
constexpr int kCategoryCount = 6;
constexpr int kFirstCategoryText = 270; // "All Objects", then the categories in order
constexpr int kExtentMargin = 6;
constexpr unsigned kControlKey = 8; // MK_CONTROL
constexpr int kTriangleMesh = 2;

// The part of the dialog that Collapse hides and disables.
const std::vector<int> kListPart = {IDC_MP_BOUNDARY_GROUP, IDC_MP_FILTER_GROUP, IDC_MP_SHOW_LABEL,
                                    IDC_MP_IGNORE_HIDDEN,  IDC_MP_FILTER,       IDC_MP_LIST};
} // namespace

C3DModelParamsDlg::C3DModelParamsDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    OnClicked(IDC_MP_IGNORE_HIDDEN, [this] { FillObjectList(); });
    OnSelChange(IDC_MP_FILTER, [this] { OnSelChangeFilter(); });
    OnSelChange(IDC_MP_LIST, [this] { OnSelChangeList(); });
    OnClicked(IDC_MP_MORE_LESS, [this] { OnMoreLess(); });
}

// Keeps ids instead of pointers, so an object removed while the dialog is open is simply not found
// later. The caller's vector is left empty.
void C3DModelParamsDlg::SetCandidateObjects(std::vector<CQNLObject*>& candidates)
{
    m_CandidateIds.clear();
    for (const CQNLObject* o : candidates)
        m_CandidateIds.push_back(o->GetId());
    candidates.clear();
    candidates.shrink_to_fit();
}

bool C3DModelParamsDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    GetWindowRect(m_FullRect[0], m_FullRect[1], m_FullRect[2], m_FullRect[3]);
    const CQNLScreenPoint groupTop = ClientToScreen({0, GetDlgItemRect(IDC_MP_BOUNDARY_GROUP).top});
    // The collapsed window ends where the boundary group begins. With the window top at 100 and
    // the group at 340 on the screen, the height is 240. Both sizes are measured before Collapse,
    // which needs them.
    m_nCollapsedHeight = groupTop.y - m_FullRect[1];
    Collapse();
    if (!m_CandidateIds.empty()) {
        EnableDlgItem(IDC_MP_MORE_LESS, true);
        // The combo goes first, because it ticks the box for hidden objects and sets m_nFilter,
        // and FillObjectList reads both.
        FillFilterCombo();
        FillObjectList();
    } else {
        EnableDlgItem(IDC_MP_MORE_LESS, false);
    }
    SetWindowText(m_nMode == k2D ? "2D Modeling" : "3D Modeling");
    SetDlgItemText(IDC_MP_MAX_RADIUS, StrFormat("%.5f", m_fMaxRadius));
    SetDlgItemText(IDC_MP_MAX_MATERIAL, StrFormat("%.5f", m_fMaxMaterial));
    return true;
}

void C3DModelParamsDlg::SetWindowHeight(bool collapsed)
{
    // The height changes by a difference, so a second call for the same state would shrink or grow
    // the window twice.
    if (collapsed == m_bWindowCollapsed)
        return;
    // By the difference of the two heights: window decorations stay out of the sum.
    const int difference = (m_FullRect[3] - m_FullRect[1]) - m_nCollapsedHeight;
    int left, top, right, bottom;
    GetWindowRect(left, top, right, bottom);
    MoveWindow(left, top, right - left, bottom - top + (collapsed ? -difference : difference));
    m_bWindowCollapsed = collapsed;
}

// The list keeps its selection, and OnOK still reads it while collapsed. Disabling the list also
// makes OnPick ignore clicks in the view.
void C3DModelParamsDlg::Collapse()
{
    m_nExpanded = 0;
    SetDlgItemText(IDC_MP_MORE_LESS, "More >>");
    SetWindowHeight(true);
    for (int id : kListPart)
        EnableDlgItem(id, false);
    QnlSetFrameHighlightedObjects(m_pView, {});
}

void C3DModelParamsDlg::Expand()
{
    m_nExpanded = 1;
    SetDlgItemText(IDC_MP_MORE_LESS, "<< Less");
    for (int id : kListPart)
        EnableDlgItem(id, true);
    // Brings back the highlights that Collapse cleared, from the selection still in the list.
    OnSelChangeList();
    SetWindowHeight(false);
}

void C3DModelParamsDlg::OnMoreLess()
{
    if (m_nExpanded)
        Collapse();
    else
        Expand();
}

void C3DModelParamsDlg::FillFilterCombo()
{
    CheckDlgButton(IDC_MP_IGNORE_HIDDEN, 1);
    bool present[kCategoryCount + 1] = {};
    for (int id : m_CandidateIds)
        if (const CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr)
            for (int category = 1; category <= kCategoryCount; ++category)
                present[category] = present[category] || CObjectSelectionDlg::IsOfCategory(o->GetType(), category);
    ResetContent(IDC_MP_FILTER);
    for (int category = 0; category <= kCategoryCount; ++category)
        if (category == 0 || present[category]) {
            const int entry = AddString(IDC_MP_FILTER, QnlLoadString(kFirstCategoryText + category));
            // Absent categories are left out, so an entry's position is not its category. If just
            // 2 and 5 are present, entries 0, 1 and 2 carry 0, 2 and 5.
            SetItemData(IDC_MP_FILTER, entry, category);
        }
    SetCurSel(IDC_MP_FILTER, 0);
    m_nFilter = static_cast<int>(GetItemData(IDC_MP_FILTER, 0));
}

void C3DModelParamsDlg::FillObjectList()
{
    ResetContent(IDC_MP_LIST);
    m_Objects.clear();
    const bool ignoreHidden = IsDlgButtonChecked(IDC_MP_IGNORE_HIDDEN) != 0;
    int widest = 0;
    for (int id : m_CandidateIds) {
        CQNLObject* o = m_pDoc ? m_pDoc->m_Objects.FindById(id) : nullptr;
        if (!o || (ignoreHidden && !o->IsVisible()))
            continue;
        if (m_nFilter != 0 && !CObjectSelectionDlg::IsOfCategory(o->GetType(), m_nFilter))
            continue;
        const std::string name = o->GetDisplayName();
        const int entry = AddString(IDC_MP_LIST, name);
        SetItemData(IDC_MP_LIST, entry, o->GetId());
        int cx = 0, cy = 0;
        MeasureText(name, cx, cy);
        widest = std::max(widest, cx + kExtentMargin);
        // A hidden object can be listed when the box is not ticked, but it does not enter
        // m_Objects.
        if (o->IsVisible())
            m_Objects.push_back(o);
    }
    // Refilling has dropped the selection, so the highlights are brought into line with it.
    OnSelChangeList();
    SetHorizontalExtent(IDC_MP_LIST, widest);
}

void C3DModelParamsDlg::OnSelChangeList()
{
    std::vector<unsigned> ids;
    for (int entry : GetSelItems(IDC_MP_LIST))
        ids.push_back(static_cast<unsigned>(GetItemData(IDC_MP_LIST, entry)));
    if (m_pApp && m_pApp->m_nSelectFrame == 1)
        QnlSetFrameHighlightedObjects(m_pView, ids);
}

void C3DModelParamsDlg::OnSelChangeFilter()
{
    const int entry = GetCurSel(IDC_MP_FILTER);
    if (entry < 0)
        return;
    const int filter = static_cast<int>(GetItemData(IDC_MP_FILTER, entry));
    // Choosing the same filter again leaves the list and its selection alone.
    if (filter != m_nFilter) {
        m_nFilter = filter;
        FillObjectList();
    }
}

void C3DModelParamsDlg::OnPick(CQNLObject* object, int, int, float*, unsigned flags)
{
    if (!object || !IsDlgItemEnabled(IDC_MP_LIST))
        return;
    int entry = -1;
    for (int i = 0; i < GetCount(IDC_MP_LIST) && entry < 0; ++i)
        if (GetItemData(IDC_MP_LIST, i) == object->GetId())
            entry = i;
    // The object may be filtered out or may not be a candidate; the selection then stays as it is.
    if (entry < 0)
        return;
    if (!(flags & kControlKey))
        for (int i = 0; i < GetCount(IDC_MP_LIST); ++i)
            if (i != entry)
                SetSel(IDC_MP_LIST, i, false);
    // Without CTRL the others were cleared first, so the toggle always selects the picked one.
    SetSel(IDC_MP_LIST, entry, (flags & kControlKey) ? !GetSel(IDC_MP_LIST, entry) : true);
    OnSelChangeList();
}

void C3DModelParamsDlg::OnOK()
{
    m_BoundaryMeshes.clear();
    // Entries whose object is gone or is not a triangle mesh are skipped.
    for (int entry : GetSelItems(IDC_MP_LIST))
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(
                m_pDoc ? m_pDoc->m_Objects.FindById(static_cast<int>(GetItemData(IDC_MP_LIST, entry))) : nullptr))
            m_BoundaryMeshes.push_back(mesh);
    GetDlgItemFloat(IDC_MP_MAX_RADIUS, m_fMaxRadius);
    GetDlgItemFloat(IDC_MP_MAX_MATERIAL, m_fMaxMaterial);
    // Set before the window is destroyed, since PostNcDestroy reads it to tell OK from closing
    // without a result.
    m_bAccepted = true;
    DestroyWindow();
}

void C3DModelParamsDlg::PostNcDestroy()
{
    QnlSetFrameHighlightedObjects(m_pView, {});
    EndInteraction();
    // The tool opens once this dialog is gone, so that its status text is the one shown.
    std::function<void()> open;
    if (m_bAccepted && m_pMesh) {
        if (m_nMode == k3D)
            open = ToolOpener<C3DModellingDlg>();
        else
            open = ToolOpener<C2DModellingDlg>();
    }
    // The document pointer is copied and open holds its own values, because no member is used
    // after the base call. If the dialog was not accepted, open stays empty and just the views are
    // updated.
    CQNLDoc* doc = m_pDoc;
    CInteractionDlg::PostNcDestroy();
    if (open)
        open();
    if (doc)
        doc->UpdateAllViews(1);
}

template <class Tool>
std::function<void()> C3DModelParamsDlg::ToolOpener() const
{
    // Everything is captured by value, so the function can run after this dialog has gone.
    return [mesh = m_pMesh, radius = m_fMaxRadius, material = m_fMaxMaterial, boundaries = m_BoundaryMeshes] {
        auto* tool = new Tool;
        // The inputs are set before Create, as the tool's OnInitDialog already works with them. If
        // Create fails the tool is deleted here; otherwise it owns itself.
        tool->m_pSourceMesh = mesh;
        tool->m_fMaxRadius = radius;
        tool->m_fMaxMaterial = material;
        tool->m_BoundaryMeshes = boundaries;
        if (!tool->Create(Tool::IDD))
            delete tool;
    };
}

void QnlStartModelling(CQNLDoc& doc, CObjTriMesh* mesh, int mode)
{
    if (!mesh)
        return;
    auto* dialog = new C3DModelParamsDlg;
    dialog->m_nMode = mode;
    dialog->m_pMesh = mesh;
    // Scales the defaults to the mesh: an average edge of 0.5 gives 50 for both limits, and the
    // 2-D tool then opens with radii of 5.
    dialog->m_fMaxRadius = dialog->m_fMaxMaterial = 100.0f * mesh->GetAverageEdgeLength();
    std::vector<CQNLObject*> candidates;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetType() == kTriangleMesh && o != mesh)
            candidates.push_back(o);
    dialog->SetCandidateObjects(candidates);
    if (!dialog->Create(C3DModelParamsDlg::IDD))
        delete dialog;
}
