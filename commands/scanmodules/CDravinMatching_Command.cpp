// The restricted matching of turntable scans (33188 "Matching 2-Dim"): the mode from dialog
// 368, the matching, the camera-frame matrices in the log and one matched copy in place of
// every selected scan.
#include <algorithm>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/dravin/CDravinMatching.h"
#include "scanmodules/dravin/DravinOptions.h"
#include "tools/scanmodules/CDravinRotMatchingDlg.h"

namespace {

const char* FailureText(int result)
{
    switch (result) {
    case -2: return "Matching 2-Dim: the resolution in the Dravin settings is 0 or the rotation scanner is not calibrated.";
    case -1: return "Matching 2-Dim failed: the camera displacement was not found.";
    default: return "Matching 2-Dim failed: no two scans overlap.";
    }
}

} // namespace

void CDravinMatching::Matching2Dim(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    std::vector<CObjPtCloud*> scans;
    for (CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud)
            scans.push_back(static_cast<CObjPtCloud*>(object));
    CDravinRotMatchingDlg dlg;
    dlg.m_nMode = 2;
    if (dlg.DoModal() != IDOK)
        return;
    QnlLoadDravinCalibration(); // a calibration source, when one is installed, refreshes the record
    const int mode = dlg.m_nMode < 0 ? 3 : dlg.m_nMode;
    std::vector<float> matrices(16 * scans.size());
    int result = 0;
    {
        CQNLWaitCursor wait;
        m_pMonitor->Log(ModeLine(mode));
        result = MatchRotationScans(scans, mode, true, matrices.data());
    }
    // A failure changes nothing, so the previous undo step stays.
    if (result != 0) {
        AfxMessageBox(FailureText(result));
        return;
    }
    m_pMonitor->Log("\nMatrizen im Kamera-Links-Koordinatensystem:\n");
    LogCameraMatrices(matrices.data(), static_cast<int>(scans.size()));

    // The k-th matrix belongs to the k-th scan in ascending scan-id order.
    const std::vector<CObjPtCloud*> sorted = SortedByScanId(scans);
    const float g = QnlDravinOptions().Resolution;
    CQNLToolboxCommand command(*m_pDoc, "Matching");
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud* scan : scans) {
        const size_t k = static_cast<size_t>(std::find(sorted.begin(), sorted.end(), scan) - sorted.begin());
        float R[9], t[3];
        FromCameraMatrix(&matrices[16 * k], g, R, t);
        auto* matched = new CObjPtCloud;
        cloudFunc.TransformCloud(scan, matched, R, t);
        const unsigned char shown = scan->m_DisplayFlags & 1u;
        command.AddResult(scan, matched, 0, "Matched", false);
        matched->m_DisplayFlags = static_cast<unsigned char>((matched->m_DisplayFlags & ~1u) | shown);
    }
}
