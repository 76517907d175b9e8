// Scratch records borrowed by concurrent queries: no two running borrowers share a record,
// and a record given back serves the next borrower with what it holds.

#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

#include "geometry/grids/CQNLScratchSlots.h"

namespace {

struct Record {
    int users = 0;
    std::vector<int> kept;
};

TEST(ScratchSlots, LeasesHeldAtOnceHaveRecordsOfTheirOwnAndAReturnedRecordIsReused)
{
    using Slots = CQNLScratchSlots<Record, 4>;
    const Slots owner;
    Record* first = nullptr;
    {
        const Slots::CLease lease(owner);
        lease->kept.assign(100, 7);
        first = &*lease;
    }
    // Given back, the record serves the next borrow of the thread, its buffer still there.
    {
        const Slots::CLease lease(owner);
        EXPECT_EQ(&*lease, first);
        EXPECT_EQ(lease->kept.size(), 100u);
    }
    // Six at once over four slots: every lease has a record no other lease holds.
    std::vector<std::unique_ptr<Slots::CLease>> held;
    std::set<Record*> records;
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<Slots::CLease>(owner));
        records.insert(&**held.back());
    }
    EXPECT_EQ(records.size(), 6u);
    EXPECT_EQ(records.count(first), 1u);
}

TEST(ScratchSlots, ThreadsBorrowingSideBySideNeverShareARecord)
{
    // Fewer slots than threads, so that borrowers also meet in taken slots.
    using Slots = CQNLScratchSlots<Record, 3>;
    const Slots owner;
    std::atomic<int> shared{0};
#pragma omp parallel for schedule(dynamic, 16) num_threads(8)
    for (int i = 0; i < 40000; ++i) {
        const Slots::CLease lease(owner);
        Record& r = *lease;
        std::atomic_ref<int> users(r.users);
        if (users.fetch_add(1) != 0)
            shared.fetch_add(1);
        // Work long enough on the record for a second borrower to run into it.
        r.kept.assign(256, i);
        for (int& k : r.kept)
            k += i;
        for (int k : r.kept)
            if (k != 2 * i)
                shared.fetch_add(1);
        users.fetch_sub(1);
    }
    EXPECT_EQ(shared.load(), 0);
}

} // namespace
