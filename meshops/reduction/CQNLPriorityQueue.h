#pragma once
// An indexed minimum priority queue: a binary heap of (record pointer, key) entries whose
// records each keep their own heap position, so any queued record can be removed (or re-keyed
// by Remove then Push) in logarithmic time without a search.
//
// Conventions:
// - Entry 0 is a sentinel (a record held by the queue, key -1.0); entries 1 .. size-1 form the
//   heap (children of i: 2i and 2i + 1). The queue is empty when only the sentinel is left.
// - The position of a record lives in one int field of the record type (CQNLQueuePosition
//   below): the point state, the triangle flag or the half-edge's queue slot. It holds the
//   entry index while the record is queued and -1 after Remove; a fresh record must carry a
//   negative value before its first Push.
// - Keys are -1.0 or larger. Equal keys keep their order of arrival along each heap path (an
//   equal key never rises above its parent). The upward sift stops at entry 1, so the sentinel
//   is never the top, even for a key of -1.0.
// - The queue does not own its records; they must outlive their entries.

#include <utility>
#include <vector>

#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"
#include "geometry/halfedge/CHalfEdge.h"

// The int field of a record type that holds its heap position.
template <class T> struct CQNLQueuePosition;
template <> struct CQNLQueuePosition<CQNLPt> {
    static int& Of(CQNLPt& p) { return p.state; }
};
template <> struct CQNLQueuePosition<CQNLMeshTri> {
    static int& Of(CQNLMeshTri& t) { return t.flag; }
};
template <> struct CQNLQueuePosition<CHalfEdge> {
    static int& Of(CHalfEdge& h) { return h.m_nQueueSlot; }
};

template <class T> class CQNLPriorityQueue {
public:
    using Entry = std::pair<T*, double>;

    CQNLPriorityQueue() { m_Entries.emplace_back(&m_Sentinel, -1.0); }
    virtual ~CQNLPriorityQueue() = default;
    CQNLPriorityQueue(const CQNLPriorityQueue&) = delete;
    CQNLPriorityQueue& operator=(const CQNLPriorityQueue&) = delete;

    // True when no record is queued.
    bool IsEmpty() const { return m_Entries.size() == 1; }
    // Number of queued records.
    int Size() const { return static_cast<int>(m_Entries.size()) - 1; }
    // The record with the smallest key (the earliest of equal keys at the top); null when empty.
    T* Top() const { return IsEmpty() ? nullptr : m_Entries[1].first; }
    double TopKey() const { return IsEmpty() ? -1.0 : m_Entries[1].second; }
    // Drops every entry but the sentinel at once. The records' position fields are not
    // touched: only for records that are discarded or reset by their owner afterwards.
    void Clear() { m_Entries.resize(1); }
    // Room for n queued records.
    void Reserve(size_t n) { m_Entries.reserve(n + 1); }
    // The entries, sentinel first (read-only).
    const std::vector<Entry>& Entries() const { return m_Entries; }

    // Queues the record with the key; its position field names its entry afterwards.
    void Push(T* record, double key)
    {
        m_Entries.emplace_back(record, key);
        SiftUp(static_cast<int>(m_Entries.size()) - 1, record, key);
    }

    // Takes the record out of the queue; nothing for a record whose position is negative.
    void Remove(T* record)
    {
        int hole = Position(record);
        if (hole < 0)
            return;
        Position(record) = -1;
        const int last = static_cast<int>(m_Entries.size()) - 1;
        if (hole == last) {
            m_Entries.pop_back();
            return;
        }
        // The hole sinks to the bottom along the smaller children (the left one on ties).
        for (int c = 2 * hole; c <= last; c = 2 * hole) {
            if (c < last && m_Entries[c].second > m_Entries[c + 1].second)
                ++c;
            Move(c, hole);
            hole = c;
        }
        const Entry tail = m_Entries[last];
        m_Entries.pop_back();
        // When the hole ended in the last slot, the tail record has already moved up.
        if (hole != last)
            SiftUp(hole, tail.first, tail.second);
    }

    // Takes the record with the smallest key out and returns it (null when empty).
    T* Pop()
    {
        T* top = Top();
        if (top)
            Remove(top);
        return top;
    }

private:
    static int& Position(T* record) { return CQNLQueuePosition<T>::Of(*record); }

    // Entry from moves into entry to; its record's position follows.
    void Move(int from, int to)
    {
        m_Entries[to] = m_Entries[from];
        Position(m_Entries[to].first) = to;
    }

    // Places (record, key) at the hole or above it: parents with a strictly larger key move
    // down. Entry 1 is the highest place, so the sentinel is never displaced.
    void SiftUp(int hole, T* record, double key)
    {
        while (hole > 1 && m_Entries[hole / 2].second > key) {
            Move(hole / 2, hole);
            hole /= 2;
        }
        m_Entries[hole] = Entry(record, key);
        Position(record) = hole;
    }

    std::vector<Entry> m_Entries;
    T m_Sentinel{};
};
