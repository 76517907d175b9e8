/*
 * Exercises the one-step undo of a document through its object list. A step opens with Begin,
 * collects the objects taken out of the list and the ids of those put in, and OnUndo exchanges the
 * two sets. Because the exchange is symmetric, a second OnUndo redoes the step, and the menu text
 * switches between Undo and Redo. Objects outside the list belong to the undo store until they
 * return or the next Begin deletes them.
 */
#include <gtest/gtest.h>

#include "app/document/CQNLDoc.h"
#include "tests/support/CTestObject.h"

namespace {

// Walks the list from its head and gives "name#id" for each object, so one comparison checks
// names, ids and order together.
std::vector<std::string> Names(const CQNLDoc& doc)
{
    std::vector<std::string> names;
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        names.push_back(o->GetName() + "#" + std::to_string(o->GetId()));
    return names;
}

} // namespace

TEST(Undo, ReplacementSwapsAndSecondUndoRedoes)
{
    CQNLDoc doc;
    CTestObject* a = new CTestObject("A", "Imported");
    a->SetColor(0x123456);
    doc.AddObject(nullptr, a, 0);
    EXPECT_EQ(a->GetColorIndex(), a->GetId());

    doc.m_Undo.Begin("Smooth");
    CTestObject* b = new CTestObject("B");
    // With a source and a last argument of 0, the source leaves the list for the undo store; b
    // gets the next id, 1, so the two never share one.
    doc.AddObject(a, b, 0);
    EXPECT_EQ(b->GetName(), "A") << "the replacement takes the source's name";
    EXPECT_EQ(b->GetGroupName(), "Imported");
    EXPECT_EQ(b->GetColor(), 0x123456);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A#1"}));
    std::string text;
    EXPECT_TRUE(doc.OnUpdateUndo(text));
    EXPECT_EQ(text, "Undo Smooth\tCtrl+Z");

    doc.OnUndo();
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A#0"}));
    EXPECT_EQ(doc.m_Objects.FindById(0), a);
    EXPECT_EQ(doc.m_Undo.GetKeptObjects(), (std::vector<CQNLObject*>{b}));
    // The entry names the step the next Undo brings back, then the step it takes away again.
    EXPECT_TRUE(doc.OnUpdateUndo(text));
    EXPECT_EQ(text, "Redo Smooth\tCtrl+Z");

    doc.OnUndo();
    EXPECT_EQ(doc.m_Objects.FindById(1), b);
    EXPECT_EQ(doc.m_Objects.FindById(0), nullptr);
    EXPECT_EQ(doc.m_Undo.GetKeptObjects(), (std::vector<CQNLObject*>{a}));
    EXPECT_TRUE(doc.OnUpdateUndo(text));
    EXPECT_EQ(text, "Undo Smooth\tCtrl+Z");
    // A new step begins as a step to undo.
    doc.OnUndo();
    doc.m_Undo.Begin("Delete");
    // UnlinkById takes the object out without deleting it, and StoreObject then becomes its owner.
    doc.m_Undo.StoreObject(doc.m_Objects.UnlinkById(0));
    EXPECT_TRUE(doc.OnUpdateUndo(text));
    EXPECT_EQ(text, "Undo Delete\tCtrl+Z");
}

TEST(Undo, DeletedObjectsComeBackAtTheEndWithTheirIds)
{
    CQNLDoc doc;
    for (const char* name : {"A", "C", "D", "E"})
        doc.AddObject(nullptr, new CTestObject(name), 0);
    doc.m_Undo.Begin("Delete");
    // Ids count from 0 in order of adding, so 1 and 2 are C and D.
    for (int id : {1, 2})
        doc.m_Undo.StoreObject(doc.m_Objects.UnlinkById(id));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A#0", "E#3"}));

    doc.OnUndo();
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A#0", "E#3", "C#1", "D#2"}));
    doc.OnUndo();
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A#0", "E#3"}));
}

TEST(Undo, BeginDeletesKeptObjectsAndClearDisablesTheEntry)
{
    // The count is compared with its starting value, so objects alive elsewhere don't matter.
    const int before = CTestObject::s_nAlive;
    {
        CQNLDoc doc;
        doc.AddObject(nullptr, new CTestObject("A"), 0);
        doc.m_Undo.Begin("Delete");
        doc.m_Undo.StoreObject(doc.m_Objects.UnlinkById(0));
        EXPECT_EQ(CTestObject::s_nAlive, before + 1);
        doc.m_Undo.Begin("Next");
        EXPECT_EQ(CTestObject::s_nAlive, before) << "the previous step's objects are gone for good";

        doc.AddObject(nullptr, new CTestObject("B"), 0);
        doc.m_Undo.RecordCreatedId(1);
        doc.m_Undo.Clear();
        std::string text;
        EXPECT_FALSE(doc.OnUpdateUndo(text));
        EXPECT_EQ(text, "Undo \tCtrl+Z");
    }
    EXPECT_EQ(CTestObject::s_nAlive, before) << "document and undo own everything exactly once";
}

TEST(Undo, IdDeletedMeanwhileIsSkipped)
{
    CQNLDoc doc;
    doc.AddObject(nullptr, new CTestObject("A"), 0);
    doc.m_Undo.Begin("Replace");
    CQNLObject* a = doc.m_Objects.FindById(0);
    CTestObject* b = new CTestObject("B");
    doc.AddObject(a, b, 0);
    // B is destroyed while the step still holds its id; undo must pass over that id, bring A back
    // and keep nothing.
    doc.m_Objects.DeleteById(b->GetId());
    doc.OnUndo();
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"A#0"}));
    EXPECT_TRUE(doc.m_Undo.GetKeptObjects().empty());
}

TEST(Undo, EmptyStepAndToolActiveDisableTheEntry)
{
    CQNLDoc doc;
    std::string text;
    doc.OnUndo();
    EXPECT_FALSE(doc.OnUpdateUndo(text));
    doc.AddObject(nullptr, new CTestObject("A"), 0);
    doc.m_Undo.Begin("Copy");
    doc.AddObject(doc.m_Objects.FindById(0), new CTestObject, 1);
    EXPECT_EQ(doc.m_Objects.GetCount(), 2) << "keep-source leaves the source in the document";
    EXPECT_TRUE(doc.OnUpdateUndo(text));
    doc.m_nToolActive = 1;
    EXPECT_FALSE(doc.OnUpdateUndo(text));
    // A pending command enables the entry again although the tool is still active.
    doc.m_nPendingCommand = 32870;
    EXPECT_TRUE(doc.OnUpdateUndo(text));
}

TEST(Undo, ReinsertedObjectsTakeTheMosaicFlags)
{
    CQNLDoc doc;
    doc.AddObject(nullptr, new CTestObject("Mesh", "", 2), 0);
    doc.AddObject(nullptr, new CTestObject("Cloud", "", 1), 0);
    doc.m_Undo.Begin("Delete");
    doc.m_Undo.StoreObject(doc.m_Objects.UnlinkById(0));
    // Set while the mesh is out of the list, so only reinsertion can give it colour mode 1; the
    // cloud never left and stays at 0.
    doc.m_nMosaic[1] = 1;
    doc.OnUndo();
    EXPECT_EQ(doc.m_Objects.FindById(0)->m_nColorMode, 1);
    EXPECT_EQ(doc.m_Objects.FindById(1)->m_nColorMode, 0);
}
