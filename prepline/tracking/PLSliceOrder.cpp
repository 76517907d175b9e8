/*
 * Swaps candidate data between mirrored slices: ReverseSliceWindow is given the whole ring and a
 * lambda that exchanges one pair.
 */
#include "prepline/tracking/PLSliceOrder.h"

#include <utility>

#include "prepline/tracking/PLTrackGraph.h"

void ReverseSliceOrder(std::vector<CQNLPLInlaySlice>& slices)
{
    const int n = static_cast<int>(slices.size());
    ReverseSliceWindow(n, 0, n, [&slices](int a, int b) {
        CQNLPLInlaySlice& A = slices[static_cast<size_t>(a)];
        CQNLPLInlaySlice& B = slices[static_cast<size_t>(b)];
        // Swapping the owning pointers moves no points, so addresses into the clouds stay valid.
        std::swap(A.m_pCandidates, B.m_pCandidates);
        std::swap(A.m_CandidateLabels, B.m_CandidateLabels);
    });
}

void ReverseSliceOrder(std::vector<PLSlice>& slices, bool withStarts)
{
    const int n = static_cast<int>(slices.size());
    ReverseSliceWindow(n, 0, n, [&slices, withStarts](int a, int b) {
        PLSlice& A = slices[static_cast<size_t>(a)];
        PLSlice& B = slices[static_cast<size_t>(b)];
        std::swap(A.m_pCandidates, B.m_pCandidates);
        std::swap(A.m_CandidateTypes, B.m_CandidateTypes);
        // Unless the caller asks for it, the start lists stay with their slice index.
        if (withStarts)
            std::swap(A.m_EndCandidates, B.m_EndCandidates);
    });
}
