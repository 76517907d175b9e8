#pragma once
// The grouping of clouds into parts that every variant of the matching data shares. A variant
// keeps one record per cloud (with an int partIndex), its projections in an n x n pointer
// matrix (row = target cloud, column = sampled cloud, elements with the vectors targetPoints
// and samplePoints in the common frame) and its parts (an int vector cloudIndices and an owned
// match matrix matchMatrix each).

#include <memory>
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "registration/CQNLMatchMatrixElement.h"
#include "registration/CStorePtrMatrix.h"

// One part: its match matrix and the record indices of its clouds in increasing order (the
// first is the part's reference, which stays).
struct CQNLMatchPart {
    CQNLMatchPart() = default;
    CQNLMatchPart(CQNLMatchPart&&) = default;
    CQNLMatchPart& operator=(CQNLMatchPart&&) = default;
    virtual ~CQNLMatchPart() = default;
    std::unique_ptr<CQNLMatchMatrix> matchMatrix = std::make_unique<CQNLMatchMatrix>();
    std::vector<int> cloudIndices;
};

// The pairs found for one ordered cloud pair in the common frame, in the same order: the feet
// on the target (row) cloud and the sample points of the sampled (column) cloud.
struct CQNLMatchProjection {
    virtual ~CQNLMatchProjection() = default;
    std::vector<float> targetPoints;
    std::vector<float> samplePoints;
};

// Empties the n x n projections and sizes the search radii and the pair flags to n x n, all 0.
template <class Projections, class Flag>
void QnlResetPairMatrices(int n, Projections& projections, CStoreMatrix<float>& radii, CStoreMatrix<Flag>& flags)
{
    projections.Resize(n, n);
    radii.Resize(n, n);
    flags.Resize(n, n);
    for (int i = 0; i < n * n; ++i) {
        radii.m_pValues[i] = 0.0f;
        flags.m_pValues[i] = 0;
    }
}

// Search radius (i, j) = average point distance of record i x factor.
template <class Records>
void QnlSetSearchRadii(const Records& records, CStoreMatrix<float>& radii, float factor)
{
    const int n = static_cast<int>(records.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            radii.At(i, j) = records[static_cast<size_t>(i)].avgPointDistance * factor;
}

// Gives the start record and every record linked to it by a projection (either direction)
// the part counter; a record without a partner goes back to -1 and the counter stays.
template <class Records, class Projections>
void QnlLabelPart(Records& records, const Projections& projections, int start, int& counter)
{
    const int n = static_cast<int>(records.size());
    records.at(static_cast<size_t>(start)).partIndex = counter;
    std::vector<int> stack{start};
    bool grown = false;
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        for (int k = 0; k < n; ++k) {
            if (records[k].partIndex >= 0)
                continue;
            if (projections.Get(c, k) || projections.Get(k, c)) {
                records[k].partIndex = counter;
                stack.push_back(k);
                grown = true;
            }
        }
    }
    if (grown)
        ++counter;
    else
        records[start].partIndex = -1;
}

// Rebuilds the parts from the projections: the connected groups in record order, each with
// its match matrix of centred pairs (element (position of target, position of source) holds
// the target points first). Afterwards a record's part index is its position in its part.
// Returns the number of parts.
template <class Records, class Parts, class Projections>
int QnlBuildParts(Records& records, Parts& parts, const Projections& projections, const float* centre)
{
    const int n = static_cast<int>(records.size());
    int counter = 0;
    for (auto& record : records)
        record.partIndex = -1;
    parts.clear();
    for (int i = 0; i < n; ++i)
        if (records[i].partIndex < 0)
            QnlLabelPart(records, projections, i, counter);
    parts.resize(static_cast<size_t>(counter));
    for (int i = 0; i < n; ++i)
        if (records[i].partIndex >= 0)
            parts[records[i].partIndex].cloudIndices.push_back(i);
    for (auto& part : parts)
        for (size_t j = 0; j < part.cloudIndices.size(); ++j)
            records[part.cloudIndices[j]].partIndex = static_cast<int>(j);
    for (auto& part : parts) {
        const int m = static_cast<int>(part.cloudIndices.size());
        part.matchMatrix->Resize(m, m);
        for (int j = 0; j < m; ++j) {
            const int c = part.cloudIndices[j];
            for (int k = c; k < n; ++k) {
                const auto* e = projections.Get(c, k);
                if (!e)
                    continue;
                auto* sampleVector = new CMathFloatVector(static_cast<int>(e->samplePoints.size()));
                auto* targetVector = new CMathFloatVector(static_cast<int>(e->targetPoints.size()));
                QnlCentredMatchVectors(e->samplePoints, e->targetPoints, centre, *sampleVector, *targetVector);
                part.matchMatrix->Set(j, records[k].partIndex, new CQNLMatchMatrixElement(targetVector, sampleVector));
            }
        }
    }
    return counter;
}

// "Projections:" and one line per target cloud: "Onto %d: " and "%d (%d Pts) " per source.
template <class Projections>
void QnlLogProjections(CQNLMonitor& monitor, const Projections& projections, int n)
{
    monitor.Log("\nProjections:\n");
    for (int i = 0; i < n; ++i) {
        monitor.LogFormat("Onto %d: ", i + 1);
        for (int j = 0; j < n; ++j)
            if (const auto* e = projections.Get(i, j))
                monitor.LogFormat("%d (%d Pts) ", j + 1, static_cast<int>(e->targetPoints.size() / 3));
        monitor.Log("\n");
    }
}

// "Parts:" and per part its clouds (numbered from 1) and its matrix: the coordinates of each
// element's first vector, "XXX" where there is none.
template <class Parts>
void QnlLogParts(CQNLMonitor& monitor, const Parts& parts)
{
    monitor.Log("\nParts:\n");
    for (size_t p = 0; p < parts.size(); ++p) {
        const auto& part = parts[p];
        monitor.LogFormat("Part %d: ", static_cast<int>(p));
        for (int c : part.cloudIndices)
            monitor.LogFormat("%d ", c + 1);
        monitor.Log("\n\nMatrix:\n");
        const CQNLMatchMatrix& matrix = *part.matchMatrix;
        for (int r = 0; r < matrix.GetRows(); ++r) {
            for (int c = 0; c < matrix.GetCols(); ++c) {
                if (const CQNLMatchMatrixElement* e = matrix.Get(r, c))
                    monitor.LogFormat("%d\t", e->m_pFirst->GetSize());
                else
                    monitor.Log("XXX\t");
            }
            monitor.Log("\n");
        }
        monitor.Log("\n");
    }
}
