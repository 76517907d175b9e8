// The Plenk matching command (33234 "Matching"): the parameters from "Match Scans" (354), the
// matching, and a moved copy in place of every selected cloud.
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/scanmodules/MovedScanCopies.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/plenk/CPlenk_Matching.h"
#include "tools/scanmodules/CVeltMatchingDlg.h"

int CPlenk_Matching::Matching(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CQNLObject*> objects = selection;
    const int n = static_cast<int>(objects.size());
    if (!m_pDoc)
        return -3;
    // The scans are matched onto each other: a single one has nothing to match with.
    if (n < 2) {
        AfxMessageBox("Matching needs two or more scans: select the scans to match together", MB_OK | MB_ICONWARNING);
        return -3;
    }
    CVeltMatchingDlg dlg;
    dlg.m_fSearchRadiusFactor = 10.0f;
    dlg.m_nSampleSize = 200;
    dlg.m_nOverlapMinimum = 5;
    dlg.m_nPrecision = 4;
    if (dlg.DoModal() != IDOK)
        return -3;
    return QnlMatchAndReplace(*this, objects, dlg);
}
