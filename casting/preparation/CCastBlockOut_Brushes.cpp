// The entries of the two brush tools on the blocked model: Block Out Manual (33618) and Expose
// Undercuts (33619) check the model and open their tool beside the view.
#include "casting/preparation/CCastBlockOut.h"

#include "app/document/CQNLDoc.h"
#include "casting/preparation/CCastBlockOutManualDlg.h"
#include "casting/preparation/CCastExposeUCDlg.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

const char* const kTooSmall = "Less than 3 triangles: aborted!";

} // namespace

void CCastBlockOut::BlockOutManual()
{
    auto* blocked = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("BlockedModel"));
    if (!blocked)
        return;
    // Two triangles or fewer are refused before a tool opens; OnOK applies the same minimum of
    // three to the result.
    if (blocked->GetNumTriangles() <= 2) {
        AfxMessageBox(kTooSmall);
        return;
    }
    auto* dialog = new CCastBlockOutManualDlg;
    // Set before Create, because OnInitDialog makes no working copy without it.
    dialog->m_pBlockedModel = blocked;
    // The dialog outlives this function once created, hence the heap; only after a failed Create
    // is it deleted here.
    if (!dialog->Create(CCastBlockOutManualDlg::IDD))
        delete dialog;
}

void CCastBlockOut::ExposeUndercuts()
{
    auto* blocked = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("BlockedModel"));
    auto* work = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("WorkModel"));
    // Both models are needed, and if either is missing the command ends without a message.
    if (!blocked || !work)
        return;
    if (blocked->GetNumTriangles() <= 2) {
        AfxMessageBox(kTooSmall);
        return;
    }
    // Unlike Block Out Manual, this tool also limits the open border: a count equal to
    // kMaxBorderPoints still passes, one more aborts.
    const int border = CountBorderPoints(blocked);
    m_pMonitor->LogFormat("Border Points: %d\n", border);
    if (border > kMaxBorderPoints) {
        AfxMessageBox("Bordered mesh: aborted!");
        return;
    }
    auto* dialog = new CCastExposeUCDlg;
    dialog->m_pWorkModel = work;
    dialog->m_pBlockedModel = blocked;
    if (!dialog->Create(CCastExposeUCDlg::IDD))
        delete dialog;
}
