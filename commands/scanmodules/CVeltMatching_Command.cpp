// The matching command of the Velt module (33154) and the convergence windows of a run: the
// parts of the matching that stand on the document and the windows.
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/MovedScanCopies.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/velt/CVeltMatching.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tools/framework/CShowHistogramWnd.h"
#include "tools/scanmodules/CVeltMatchingDlg.h"

namespace {

void OpenCurve(const char* title, const std::vector<float>& curve, int first, int last)
{
    auto* window = new CShowHistogramWnd(title);
    window->SetValues(curve, first, last);
    window->Create();
    window->ShowWindow(SW_SHOW);
}

} // namespace

void CVeltMatching::ShowConvergence()
{
    const int count = static_cast<int>(m_Curve.size());
    OpenCurve("Matching Convergence Level1", m_Curve, 0, m_nLastLevel1);
    OpenCurve("Matching Convergence Level2", m_Curve, m_nLastLevel1 + 1, count - 1);
}

int CVeltMatching::Matching(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CQNLObject*> objects = selection;
    const int n = static_cast<int>(objects.size());
    // One scan has nothing to be matched with: the user is told so rather than seeing nothing.
    if (n < 2) {
        CQNLToolboxCommand::Refuse("Matching needs two or more scans selected");
        return -3;
    }
    CVeltMatchingDlg dlg;
    dlg.m_fSearchRadiusFactor = 5.0f;
    dlg.m_nOverlapMinimum = 5;
    if (QnlVeltOptions().FastMatching) {
        dlg.m_nSampleSize = 50;
        dlg.m_nPrecision = 2;
    } else {
        dlg.m_nSampleSize = GetSampleSize(n);
        dlg.m_nPrecision = 6;
    }
    if (dlg.DoModal() != IDOK)
        return -3;

    return QnlMatchAndReplace(*this, objects, dlg);
}
