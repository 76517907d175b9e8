#pragma once
// Fixed-radius queries for every point of a cloud, run in parallel and handed on in point
// order, so that whatever is built from them does not depend on the number of threads.

#include <algorithm>
#include <vector>

#include "core/model/CQNLPt.h"

namespace QnlNeighbourhoods {

// Points per block: the queries of one block run in parallel, then their results are handed
// on in order on the calling thread.
constexpr int kBlock = 32768;

// For i = 0 .. n - 1: query(i, list) fills the emptied list (it must be safe to call from
// several threads at once); sink(i, list) then receives it on the calling thread, in
// ascending i. blockStart(i) runs on the calling thread before the block that begins at i.
template <class Query, class Sink, class BlockStart>
void ForEachInOrder(int n, Query&& query, Sink&& sink, BlockStart&& blockStart)
{
    std::vector<std::vector<CQNLPt*>> lists(static_cast<size_t>(std::min(n, kBlock)));
    for (int begin = 0; begin < n; begin += kBlock) {
        blockStart(begin);
        const int count = std::min(kBlock, n - begin);
#pragma omp parallel for schedule(dynamic, 64) if (n >= 1000)
        for (int k = 0; k < count; ++k) {
            lists[k].clear();
            query(begin + k, lists[k]);
        }
        for (int k = 0; k < count; ++k)
            sink(begin + k, lists[k]);
    }
}

} // namespace QnlNeighbourhoods
