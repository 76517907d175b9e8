#include "tools/framework/CSetDisplayFlagsDlg.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "resources/FrameworkWindowIds.h"

namespace {
struct FlagBox {
    int box;
    unsigned char bit;
};
const FlagBox kFlagBoxes[] = {{IDC_FLAG_POINT_NUMBERS, 1}, {IDC_FLAG_LINE_CLOSED, 2}, {IDC_FLAG_3D, 4}};
} // namespace

CSetDisplayFlagsDlg::CSetDisplayFlagsDlg() : CInteractionDlg(IDD_DISPLAY_FLAGS)
{
    for (const FlagBox& f : kFlagBoxes)
        OnClicked(f.box, [this, f] { OnFlagClicked(f.box, f.bit); });
}

bool CSetDisplayFlagsDlg::OnInitDialog()
{
    CQNLDialog::OnInitDialog();
    ShowFlags();
    return true;
}

void CSetDisplayFlagsDlg::ShowFlags()
{
    const size_t n = m_Objects.size();
    for (const FlagBox& f : kFlagBoxes) {
        size_t count = 0;
        for (const CQNLObject* o : m_Objects)
            count += (o->m_DisplayFlags & f.bit) != 0;
        CheckDlgButton(f.box, count == 0 ? 0 : count == n ? 1 : 2);
    }
}

void CSetDisplayFlagsDlg::OnFlagClicked(int box, unsigned char bit)
{
    QnlUI().BeginWaitCursor();
    if (m_pApp)
        m_pApp->SetStatusText("Updating view...", 0);
    const bool checked = IsDlgButtonChecked(box) == 1;
    for (CQNLObject* o : m_Objects) {
        o->m_DisplayFlags &= static_cast<unsigned char>(~bit);
        if (checked)
            o->m_DisplayFlags |= bit;
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(201), 0);
    QnlUI().EndWaitCursor();
}
