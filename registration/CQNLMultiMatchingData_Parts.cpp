// Parts of the multi-cloud matching data: connected groups of clouds linked by projections,
// each with its match matrix for the solver and the clouds' parameter masks, and the log of
// projections and parts.
#include "registration/CQNLMultiMatchingData.h"

void CQNLMultiMatchingData::LabelPart(int start, int& counter)
{
    QnlLabelPart(m_Records, m_Projections, start, counter);
}

int CQNLMultiMatchingData::BuildParts()
{
    const int parts = QnlBuildParts(m_Records, m_Parts, m_Projections, m_Centre);
    for (OnePart& part : m_Parts)
        for (int c : part.cloudIndices)
            part.masks.push_back(m_Records[c].mask);
    return parts;
}

void CQNLMultiMatchingData::LogProjections()
{
    QnlLogProjections(*m_pMonitor, m_Projections, static_cast<int>(m_Records.size()));
}

void CQNLMultiMatchingData::LogParts()
{
    QnlLogParts(*m_pMonitor, m_Parts);
}
