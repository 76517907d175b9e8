// The dialog layer's tool tips of controls: kept by control id; the back end shows them.
#include "platform/CQNLDialog.h"

bool CQNLDialog::SetToolTip(int id, const CQNLToolTip& tip)
{
    if (!HasControl(id))
        return false;
    if (tip.text.empty())
        m_ToolTips.erase(id);
    else
        m_ToolTips[id] = tip;
    if (m_pPeer)
        m_pPeer->ToolTipChanged(id);
    return true;
}

const CQNLDialog::CQNLToolTip* CQNLDialog::GetToolTip(int id) const
{
    auto it = m_ToolTips.find(id);
    return it == m_ToolTips.end() ? nullptr : &it->second;
}

std::string CQNLDialog::GetToolTipText(int id) const
{
    const CQNLToolTip* tip = GetToolTip(id);
    return tip ? tip->text : std::string();
}
