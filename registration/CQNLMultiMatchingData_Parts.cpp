// Parts of the multi-cloud matching data: connected groups of clouds linked by projections,
// each with its match matrix for the solver, and the log of projections and parts.
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "registration/CQNLMultiMatchingData.h"

void CQNLMultiMatchingData::LabelPart(int start, int& counter)
{
    const int n = static_cast<int>(m_Records.size());
    m_Records.at(static_cast<size_t>(start)).partIndex = counter;
    std::vector<int> stack{start};
    bool grown = false;
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        for (int k = 0; k < n; ++k) {
            if (m_Records[k].partIndex >= 0)
                continue;
            if (m_Projections.Get(c, k) || m_Projections.Get(k, c)) {
                m_Records[k].partIndex = counter;
                stack.push_back(k);
                grown = true;
            }
        }
    }
    if (grown)
        ++counter;
    else
        m_Records[start].partIndex = -1;
}

int CQNLMultiMatchingData::BuildParts()
{
    const int n = static_cast<int>(m_Records.size());
    int counter = 0;
    for (OneMatchRecord& record : m_Records)
        record.partIndex = -1;
    m_Parts.clear();
    for (int i = 0; i < n; ++i)
        if (m_Records[i].partIndex < 0)
            LabelPart(i, counter);
    m_Parts.resize(static_cast<size_t>(counter));
    for (int i = 0; i < n; ++i) {
        const int p = m_Records[i].partIndex;
        if (p < 0)
            continue;
        m_Parts[p].cloudIndices.push_back(i);
        m_Parts[p].masks.push_back(m_Records[i].mask);
    }
    for (OnePart& part : m_Parts)
        for (size_t j = 0; j < part.cloudIndices.size(); ++j)
            m_Records[part.cloudIndices[j]].partIndex = static_cast<int>(j);
    for (OnePart& part : m_Parts) {
        const int m = static_cast<int>(part.cloudIndices.size());
        part.matchMatrix->Resize(m, m);
        for (int j = 0; j < m; ++j) {
            const int c = part.cloudIndices[j];
            for (int k = c; k < n; ++k) {
                const ProjMatrixElement* e = m_Projections.Get(c, k);
                if (!e)
                    continue;
                auto* sampleVector = new CMathFloatVector(static_cast<int>(e->samplePoints.size()));
                auto* targetVector = new CMathFloatVector(static_cast<int>(e->targetPoints.size()));
                BuildMatchVectors(e->samplePoints, e->targetPoints, *sampleVector, *targetVector);
                part.matchMatrix->Set(j, m_Records[k].partIndex, new CQNLMatchMatrixElement(targetVector, sampleVector));
            }
        }
    }
    return counter;
}

void CQNLMultiMatchingData::LogProjections()
{
    const int n = static_cast<int>(m_Records.size());
    m_pMonitor->Log("\nProjections:\n");
    for (int i = 0; i < n; ++i) {
        m_pMonitor->LogFormat("Onto %d: ", i + 1);
        for (int j = 0; j < n; ++j)
            if (const ProjMatrixElement* e = m_Projections.Get(i, j))
                m_pMonitor->LogFormat("%d (%d Pts) ", j + 1, static_cast<int>(e->targetPoints.size() / 3));
        m_pMonitor->Log("\n");
    }
}

void CQNLMultiMatchingData::LogParts()
{
    m_pMonitor->Log("\nParts:\n");
    for (size_t p = 0; p < m_Parts.size(); ++p) {
        const OnePart& part = m_Parts[p];
        m_pMonitor->LogFormat("Part %d: ", static_cast<int>(p));
        for (int c : part.cloudIndices)
            m_pMonitor->LogFormat("%d ", c + 1);
        m_pMonitor->Log("\n\nMatrix:\n");
        const CQNLMatchMatrix& matrix = *part.matchMatrix;
        for (int r = 0; r < matrix.GetRows(); ++r) {
            for (int c = 0; c < matrix.GetCols(); ++c) {
                if (const CQNLMatchMatrixElement* e = matrix.Get(r, c))
                    m_pMonitor->LogFormat("%d\t", e->m_pFirst->GetSize());
                else
                    m_pMonitor->Log("XXX\t");
            }
            m_pMonitor->Log("\n");
        }
        m_pMonitor->Log("\n");
    }
}
