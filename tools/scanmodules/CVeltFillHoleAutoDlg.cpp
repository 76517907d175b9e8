/*
 * Meshes the cloud and fills the holes below the limit in one pass while the dialog opens, then
 * reports the counts. The base class stores or drops the result.
 */
#include "tools/scanmodules/CVeltFillHoleAutoDlg.h"

#include <vector>

#include "core/services/CQNLProgress.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/VeltOptions.h"

CVeltFillHoleAutoDlg::CVeltFillHoleAutoDlg() : CVeltFillHoleTool(IDD) {}

bool CVeltFillHoleAutoDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (!MeshSource()) {
        EnableDlgItem(IDOK, false);
        AfxMessageBox("Meshing failed!\n");
        return true;
    }
    int attempted = 0, filled = 0;
    // One slot more than there are holes keeps the array non-empty. The first "filled" entries are
    // read below as hole numbers.
    std::vector<int> indices(static_cast<size_t>(m_FillHoles.GetNumHoles()) + 1, -1);
    m_FillHoles.FillHolesBelowLimit(m_pMeshed, m_pGrid, QnlVeltOptions().FillHoleLimit, attempted, filled,
                                    indices.data(), false);
    SetDlgItemText(IDC_REPORT, StrFormat("Number Of Holes: %d\nHoles to be filled: %d\nHoles filled: %d",
                                         m_FillHoles.GetNumHoles(), attempted, filled));
    for (int i = 0; i < filled; ++i)
        AddPatch(indices[static_cast<size_t>(i)]);
    QnlProgress().SetStatusText("Ready", 0);
    // Set only on success; while it is 0, drawing and the base class's OnOK return without effect.
    m_nActive = 1;
    UpdateViews();
    return true;
}

void CVeltFillHoleAutoDlg::DrawOverlay()
{
    if (!m_nActive || !m_pMeshed)
        return;
    DrawMeshed();
    DrawPatches();
}
