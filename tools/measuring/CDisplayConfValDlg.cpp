#include "tools/measuring/CDisplayConfValDlg.h"

#include <algorithm>
#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"

bool CDisplayConfValDlg::OnInitDialog()
{
    if (!m_Title.empty())
        SetWindowText(m_Title);
    CValueListWindow::OnInitDialog();
    if (m_nHideOthers && m_pDisplayDoc) {
        for (CQNLObject* o = m_pDisplayDoc->m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->IsVisible() && std::find(m_Selection.begin(), m_Selection.end(), o) == m_Selection.end()) {
                o->SetVisible(0);
                m_HiddenIds.push_back(o->GetId());
            }
        if (!m_HiddenIds.empty())
            m_pDisplayDoc->UpdateAllViews(1);
    }
    return true;
}

void CDisplayConfValDlg::OnDestroy()
{
    // Objects deleted meanwhile are no longer found by their id.
    if (m_pDisplayDoc && !m_HiddenIds.empty()) {
        for (int id : m_HiddenIds)
            if (CQNLObject* o = m_pDisplayDoc->m_Objects.FindById(id))
                o->SetVisible(1);
        m_pDisplayDoc->UpdateAllViews(1);
    }
    m_HiddenIds.clear();
}

std::string CDisplayConfValDlg::Summary() const
{
    char text[160];
    if (m_Values.empty())
        return "Values: 0";
    const auto [lo, hi] = std::minmax_element(m_Values.begin(), m_Values.end());
    std::snprintf(text, sizeof text, "Values: %zu, %.4f .. %.4f", m_Values.size(), *lo, *hi);
    return text;
}

std::vector<std::string> CDisplayConfValDlg::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_Values.size());
    char text[64];
    for (size_t i = 0; i < m_Values.size(); ++i) {
        std::snprintf(text, sizeof text, "%zu: %.4f", i, m_Values[i]);
        lines.emplace_back(text);
    }
    return lines;
}
