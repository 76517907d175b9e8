/*
 * Exercises the linked list that numbers, finds, renames and finally deletes its objects. Objects
 * are created with new and handed to Add or Append, after which the list owns them; UnlinkById
 * gives that ownership back to the caller. Add assigns the next id and palette index, whereas
 * Append leaves both as the object brings them. Searches run in list order, so the order of the
 * Add calls decides which of several matches is returned.
 */
#include <gtest/gtest.h>

#include "core/model/CQNLDataStructure.h"
#include "tests/support/CTestObject.h"

namespace {

// Walks the actual links from the first object, so a broken chain or a wrong order shows up here
// even when GetCount is right.
std::vector<int> Ids(const CQNLDataStructure& list)
{
    std::vector<int> ids;
    for (CQNLObject* o = list.GetFirst(); o; o = o->GetNext())
        ids.push_back(o->GetId());
    return ids;
}

} // namespace

TEST(ObjectList, IdsAndPaletteIndicesCountUpAndRestartAfterDeleteAll)
{
    CQNLDataStructure list;
    CTestObject* a = new CTestObject("A");
    list.Add(a);
    list.Add(new CTestObject("B"));
    list.Add(new CTestObject("C"));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(a->GetColorIndex(), 0);
    EXPECT_EQ(list.FindById(2)->GetColorIndex(), 2);

    // Removing id 1 leaves a gap that is not refilled: the next object gets 3, neither the free 1
    // nor the current count 2.
    list.DeleteById(1);
    list.Add(new CTestObject("D"));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(list.GetCount(), 3);
    list.Add(nullptr);
    EXPECT_EQ(list.GetCount(), 3);

    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
    CTestObject* e = new CTestObject("E");
    list.Add(e);
    EXPECT_EQ(e->GetId(), 0);
}

TEST(ObjectList, AppendKeepsIdAndRecalcNextId)
{
    CQNLDataStructure list;
    for (int i = 0; i < 3; ++i)
        list.Add(new CTestObject);
    // Append keeps id 7 and palette index 4 and does not move the counter from 3. RecalcNextId
    // then sets it to the largest id plus one, 8; without that, later Add calls would count up and
    // give out 7 a second time.
    CTestObject* seven = new CTestObject;
    seven->SetId(7);
    seven->SetColorIndex(4);
    list.Append(seven);
    EXPECT_EQ(list.GetNextId(), 3);
    EXPECT_EQ(seven->GetColorIndex(), 4);
    list.RecalcNextId();
    EXPECT_EQ(list.GetNextId(), 8);
}

TEST(ObjectList, UnlinkKeepsHeadTailAndCountConsistent)
{
    CQNLDataStructure list;
    for (int i = 0; i < 3; ++i)
        list.Add(new CTestObject);
    // Unlinking does not delete, so the unique_ptr takes over the object. Removing the tail (2)
    // and then the head (0) leaves object 1 as both first and last, the state in which an outdated
    // end pointer would do harm.
    std::unique_ptr<CQNLObject> tail(list.UnlinkById(2));
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->GetNext(), nullptr);
    std::unique_ptr<CQNLObject> head(list.UnlinkById(0));
    EXPECT_EQ(list.UnlinkById(42), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    list.Add(new CTestObject); // appended after the remaining object, not after a stale tail
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    // Deleting an unknown id changes nothing.
    list.DeleteById(99);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(ObjectList, SearchesSkipLockedObjectsUnlessAsked)
{
    CQNLDataStructure list;
    // The locked object is added first, so a search that ignored the lock would return it instead
    // of the open one.
    CTestObject* locked = new CTestObject("Model", "CastConst");
    locked->m_nEditLock = 1;
    CTestObject* open = new CTestObject("Model", "Imported");
    open->SetLinkTag("5_tag");
    list.Add(locked);
    list.Add(open);

    EXPECT_EQ(list.FindByName("Model"), open);
    EXPECT_EQ(list.FindByName("Model", 1), locked);
    EXPECT_EQ(list.FindByName("model"), nullptr) << "names compare case-sensitively";
    EXPECT_EQ(list.FindByGroup("CastConst"), nullptr);
    EXPECT_EQ(list.FindByNameAndGroup("Model", "Imported"), open);
    EXPECT_EQ(list.FindByNameAndTag("Model", "5_tag"), open);

    // The vector already holds locked. If the default search also took locked objects, that
    // pointer would appear twice.
    std::vector<CQNLObject*> found{locked};
    list.CollectByName("Model", found);
    EXPECT_EQ(found, (std::vector<CQNLObject*>{locked, open})) << "appends without clearing";
}

TEST(ObjectList, FindPartnerByTagOrNearestCentre)
{
    CQNLDataStructure list;
    CTestObject* element = new CTestObject("Area");
    element->SetCenter(0, 0, 0);
    CTestObject* far = new CTestObject("Offset");
    far->SetCenter(10, 0, 0);
    CTestObject* nearA = new CTestObject("Offset");
    nearA->SetCenter(1, 0, 0);
    CTestObject* nearB = new CTestObject("Offset"); // same distance as nearA: the earlier wins
    nearB->SetCenter(-1, 0, 0);
    for (CQNLObject* o : {(CQNLObject*)element, (CQNLObject*)far, (CQNLObject*)nearA, (CQNLObject*)nearB})
        list.Add(o);
    // Without a tag on the element the distance between centres decides: 10 for far, 1 for nearA
    // and nearB, and the tie goes to the one added first.
    EXPECT_EQ(list.FindPartner("Offset", element), nearA);

    // Once the element carries a tag, distance is no fallback: no "Offset" object has that tag
    // yet, so the result is null although nearA is close. With the tag set, far wins despite its
    // distance of 10.
    element->SetLinkTag("77_tag");
    EXPECT_EQ(list.FindPartner("Offset", element), nullptr);
    far->SetLinkTag("77_tag");
    EXPECT_EQ(list.FindPartner("Offset", element), far);
}

TEST(ObjectList, MakeDisplayNamesUnique)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> objects; // name, group
        std::vector<std::string> groups;                          // expected groups after
    };
    // The first object of a set with equal display names keeps its group, and later ones are
    // numbered from 2. A numeric ending is counted on, so Cut_4 gives Cut_5, but Cut_x has no
    // number and gets _2 appended. A and B share a group yet differ in name, so nothing changes.
    const Case cases[] = {
        {{{"Tooth", "Cut"}, {"Tooth", "Cut"}, {"Tooth", "Cut"}}, {"Cut", "Cut_2", "Cut_3"}},
        {{{"Part", "Split"}, {"Part", "Split"}}, {"Split", "Split_2"}},
        {{{"Part", "Cut_4"}, {"Part", "Cut_4"}}, {"Cut_4", "Cut_5"}},
        {{{"A", "G"}, {"B", "G"}}, {"G", "G"}},
        {{{"Part", "Cut_x"}, {"Part", "Cut_x"}}, {"Cut_x", "Cut_x_2"}},
    };
    for (const Case& c : cases) {
        CQNLDataStructure list;
        for (const auto& [name, group] : c.objects)
            list.Add(new CTestObject(name, group));
        list.MakeDisplayNamesUnique();
        std::vector<std::string> groups;
        for (CQNLObject* o = list.GetFirst(); o; o = o->GetNext())
            groups.push_back(o->GetGroupName());
        EXPECT_EQ(groups, c.groups);
    }
}

TEST(ObjectList, DestructorDeletesEveryObject)
{
    // The counter is static and may not be zero here, so the test compares with its starting
    // value. The inner scope ends the list's life before the last check.
    const int before = CTestObject::s_nAlive;
    {
        CQNLDataStructure list;
        for (int i = 0; i < 5; ++i)
            list.Add(new CTestObject);
        EXPECT_EQ(CTestObject::s_nAlive, before + 5);
    }
    EXPECT_EQ(CTestObject::s_nAlive, before);
}
