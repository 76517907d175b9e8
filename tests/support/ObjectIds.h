#pragma once
// The ids of a document's objects, for tests of readers that bring stored ids along.

#include <gtest/gtest.h>

#include <set>

#include "core/model/CQNLDataStructure.h"
#include "core/model/CQNLObject.h"

// The ids of the objects in the list; a test failure for every id that is used twice.
inline std::set<int> DistinctObjectIds(const CQNLDataStructure& list)
{
    std::set<int> ids;
    for (const CQNLObject* o = list.GetFirst(); o; o = o->GetNext())
        EXPECT_TRUE(ids.insert(o->GetId()).second) << o->GetName() << " id " << o->GetId();
    return ids;
}
