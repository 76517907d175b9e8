#pragma once
// The open list and main loop shared by the path searches over mesh vertices and over edge
// nodes: a min-heap of record pointers on their f, with records whose cost improved sifted up
// where they stand, and the best-first loop that stops at the first target record.
#include <algorithm>
#include <vector>

namespace qnl_astar {

template <class Record>
bool Later(const Record* a, const Record* b)
{
    return a->f > b->f;
}

template <class Record>
void Push(std::vector<Record*>& open, Record* record)
{
    open.push_back(record);
    std::push_heap(open.begin(), open.end(), Later<Record>);
}

// The record, already open, got a smaller f: it moves up from where it stands in the heap.
template <class Record>
void Improved(std::vector<Record*>& open, Record* record)
{
    const auto at = std::find(open.begin(), open.end(), record);
    std::push_heap(open.begin(), at + 1, Later<Record>);
}

// Starts from the seed and takes the open record with the smallest f until one carries the
// target flag (returned) or the list runs empty (null). flagsOf(r) is the flag word of r's node
// (null for the seed); expand(r) pushes r's neighbours, after which r's node is closed.
template <class Record, class FlagsOf, class Expand>
Record* BestFirst(std::vector<Record*>& open, Record* seed, FlagsOf flagsOf, Expand expand, int target, int closed)
{
    Push(open, seed);
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), Later<Record>);
        Record* r = open.back();
        open.pop_back();
        int* flags = flagsOf(r);
        if (flags && (*flags & target))
            return r;
        expand(r);
        if ((flags = flagsOf(r)))
            *flags |= closed;
    }
    return nullptr;
}

} // namespace qnl_astar
