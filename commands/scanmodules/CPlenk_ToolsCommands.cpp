// The Plenk cloud tool commands: Merge Scans (33235), Sample (33237) and Smooth Cloud (33238).

#include <vector>

#include "commands/scanmodules/VeltCloudCommand.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_Tools.h"
#include "scanmodules/plenk/PlenkOptions.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

// Each command hands its selection, a start value or dialog, and a callback with the Plenk
// algorithm to a shared command function, which calls back with the clouds and parameters to use.
void CPlenk_Tools::MergeScans(const std::vector<CQNLObject*>& selection)
{
    QnlMergeScansCommand(m_pDoc, selection, QnlPlenkOptions().MergeRadius, true,
                         [this](const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* merged, float r) {
                             // The second length follows the radius the callback receives, not the
                             // stored setting: a radius of 0.1 gives 0.3.
                             return DoMergeScansEx(clouds, merged, r, 3.0f * r);
                         });
}

void CPlenk_Tools::SampleCloud(const std::vector<CQNLObject*>& selection)
{
    QnlSampleCloudCommand(m_pDoc, selection, 1.0f, [this](CObjPtCloud* cloud, CObjPtCloud* result, float radius) {
        return SampleCloudOf(cloud, result, radius);
    });
}

void CPlenk_Tools::SmoothCloud(const std::vector<CQNLObject*>& selection)
{
    CVeltSmoothingDlg dlg;
    // The smoothing setting has to be put into the dialog before the shared command receives it.
    dlg.SetPlenkValues(QnlPlenkOptions().Smoothing);
    QnlSmoothCloudCommand(m_pDoc, selection, dlg,
                          [this](CObjPtCloud* cloud, CObjPtCloud* result, float r, int iterations, float limit) {
                              return SmoothCloudOf(cloud, result, r, iterations, limit);
                          });
}
