/*
 * Serves several cloud smoothings with one dialog. An opener picks a preset, which goes through
 * SetValues into the bound members, and this has to happen before the dialog opens for the fields
 * to show it.
 */
#include "tools/smoothing/CVeltSmoothingDlg.h"

#include <algorithm>

#include "app/view/ToolDialogPlacement.h"
#include "commands/geometry/CQNLToolboxCommand.h"

CVeltSmoothingDlg::CVeltSmoothingDlg() : CQNLValueDlg(IDD)
{
    BindCheck(IDC_KEEP_OLD_DATA, &m_nKeepOldData);
    BindInt(IDC_ITERATIONS, &m_nIterations);
    BindFloat(IDC_SEARCH_RADIUS, &m_fSearchRadius);
    BindFloat(IDC_LIMIT, &m_fLimit);
}

bool CVeltSmoothingDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    QnlPlaceParameterDialog(*this);
    return true;
}

void CVeltSmoothingDlg::SetValues(float searchRadius, int iterations, float limit)
{
    m_fSearchRadius = searchRadius;
    m_nIterations = iterations;
    m_fLimit = limit;
    // Every preset also resets this flag, so a different choice must be assigned after the preset
    // call.
    m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
}

// The options' smoothing level 0 (their default) would open the dialog with 0 iterations, which
// the field refuses: the dialog opens with at least one iteration.
void CVeltSmoothingDlg::SetVeltValues(int smoothing)
{
    // Smoothing 3 gives radius 2.9, 3 iterations and limit 0.25; smoothing 0 gives 2.0, 1 and 0.1.
    // Only the iterations have a lower bound.
    SetValues(2.0f + 0.3f * static_cast<float>(smoothing), std::max(1, smoothing),
              0.1f + 0.05f * static_cast<float>(smoothing));
}

void CVeltSmoothingDlg::SetPlenkValues(int smoothing)
{
    // Smoothing 2 gives 3.0, 2 and 0.05.
    SetValues(2.4f + 0.3f * static_cast<float>(smoothing), std::max(1, smoothing),
              0.01f + 0.02f * static_cast<float>(smoothing));
}

void CVeltSmoothingDlg::SetLaplacianValues()
{
    SetValues(3.5f, 20, 0.1f);
}

void CVeltSmoothingDlg::SetShapeValues()
{
    SetValues(3.0f, 5, 0.3f);
}
