/*
 * Ties four parameter edits to members and switches the dialog between a folded and an unfolded
 * layout. m_bExpanded holds the state, and Collapse and Expand keep it, the fold and the enabled
 * controls in step.
 */
#include "tools/scanmodules/CVeltMatchingDlg.h"

#include "app/view/ToolDialogPlacement.h"

namespace {
// The controls of the advanced part: group box, labels and edits.
const int kAdvancedControls[] = {1317, 1318, 1319, 1322, 1323, 1324, 1089, 1094, 1190};
} // namespace

CVeltMatchingDlg::CVeltMatchingDlg(CQNLDialog* parent) : CQNLValueDlg(IDD, parent)
{
    m_FloatFormat = "%g";
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadiusFactor);
    BindInt(IDC_SAMPLE_SIZE, &m_nSampleSize);
    BindInt(IDC_PRECISION, &m_nPrecision);
    BindInt(IDC_OVERLAP_MINIMUM, &m_nOverlapMinimum);
    OnClicked(IDC_MORE_LESS, [this] { OnMoreLess(); });
}

bool CVeltMatchingDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceParameterDialog(*this);
    // The layout is recorded while the dialog is still unfolded, so this has to come before
    // Collapse applies the first fold.
    m_Fold.Record(*this, IDC_ADVANCED_GROUP);
    Collapse();
    return true;
}

void CVeltMatchingDlg::OnMoreLess()
{
    if (m_bExpanded)
        Collapse();
    else
        Expand();
}

void CVeltMatchingDlg::Collapse()
{
    m_bExpanded = 0;
    m_Fold.Apply(*this, IDC_MORE_LESS, false);
    EnableAdvanced(false);
}

void CVeltMatchingDlg::Expand()
{
    m_bExpanded = 1;
    EnableAdvanced(true);
    m_Fold.Apply(*this, IDC_MORE_LESS, true);
}

void CVeltMatchingDlg::EnableAdvanced(bool enable)
{
    // Disabled controls take no keyboard focus, so Tab skips the folded part.
    for (int id : kAdvancedControls)
        EnableDlgItem(id, enable);
}
