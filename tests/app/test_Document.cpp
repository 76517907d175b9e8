/*
 * Drives a CQNLDoc through the fixture's Start and Add and checks how objects enter it, replace
 * each other, and are collected, coloured, resized, renamed and deleted. Object lists are compared
 * as strings, so one comparison covers content and order. Dialogs run without a user: a test
 * pushes callbacks onto m_ModalScript before the document call that opens the dialog, and each
 * callback plays the input for one dialog. Ids start at 0 after Start and count up in the order of
 * adding, and many expected values rely on that.
 */
#include "tests/app/AppFixture.h"

namespace {

using DocTest = AppFixture;

std::vector<std::string> Names(const std::vector<CQNLObject*>& objects)
{
    // Order and duplicates of the input are kept, so a comparison also checks the sequence in
    // which a collector delivered the objects.
    std::vector<std::string> names;
    for (const CQNLObject* o : objects)
        names.push_back(o->GetName());
    return names;
}

std::vector<std::string> ListNames(const CQNLDoc& doc)
{
    // Entries look like "B#1". The id tells a replaced object from its replacement, since both
    // carry the same name.
    std::vector<std::string> names;
    for (const CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        names.push_back(o->GetName() + "#" + std::to_string(o->GetId()));
    return names;
}

} // namespace

TEST_F(DocTest, AddWithoutSourceGivesConsecutiveIdsAsPaletteAndIsNotUndone)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    a->SetVisible(0);
    CTestObject* b = new CTestObject("B");
    // Hidden before it is added, so the check for 1 below shows that AddObject itself switches the
    // object on.
    b->SetVisible(0);
    doc.AddObject(nullptr, b, 0);
    EXPECT_EQ(b->GetId(), a->GetId() + 1);
    EXPECT_EQ(a->GetColorIndex(), a->GetId());
    EXPECT_EQ(b->GetColorIndex(), b->GetId());
    EXPECT_EQ(b->IsVisible(), 1);
    doc.OnUndo();
    EXPECT_EQ(doc.m_Objects.GetCount(), 2) << "objects added without a source are not in the undo step";
}

TEST_F(DocTest, SourceAttributesAreCopiedAndDisplayStateOnlyFromTheSameType)
{
    // The new object is a triangle mesh in both cases; only the type of its source varies.
    // displayCopied says whether colour, display mode and display flags must arrive on it.
    struct Case {
        int sourceType;
        bool displayCopied;
    };
    for (const Case c : {Case{CQNLObject::kPtCloud, false}, Case{CQNLObject::kTriMesh, true}}) {
        SCOPED_TRACE(c.sourceType);
        CQNLDoc& doc = Start();
        // Takes id 0, so the source gets 1 and the new mesh 2. Start in each pass makes the
        // numbering begin again.
        Add("pad");
        CTestObject* src = Add("Scan", "Imported", c.sourceType);
        src->SetLinkTag("42_tag");
        src->SetColorIndex(7);
        src->SetPointSize(3.5f);
        src->m_Attributes = {4, 5};
        src->m_ConstructionRecord.m_nElementType = 8;
        src->m_ConstructionRecord.m_Data = {1, 2, 3};
        src->SetColor(0x112233);
        src->SetDisplayMode(CQNLObject::kWireframe);
        src->m_DisplayFlags = 6;
        // Differs from the 0.5 expected on the mesh, so a copied transparency would show even when
        // the types match.
        src->m_fTransparency = 0.1f;

        CTestObject* mesh = new CTestObject("new", "", CQNLObject::kTriMesh);
        // The step has to be open before AddObject, which records the id of the new object in it.
        doc.m_Undo.Begin("Smooth");
        doc.AddObject(src, mesh, 1);
        EXPECT_EQ(mesh->GetName(), "Scan");
        EXPECT_EQ(mesh->GetGroupName(), "Imported");
        EXPECT_EQ(mesh->GetLinkTag(), "42_tag");
        EXPECT_EQ(mesh->GetColorIndex(), 7) << "the palette index follows the source, not the new id";
        EXPECT_EQ(mesh->GetPointSize(), 3.5f);
        EXPECT_EQ(mesh->m_Attributes, (std::vector<int>{4, 5}));
        EXPECT_EQ(mesh->m_ConstructionRecord.m_nElementType, 8);
        EXPECT_EQ(mesh->m_ConstructionRecord.m_Data, (std::vector<uint8_t>{1, 2, 3}));
        // Two bools are compared: for the point cloud source the test demands that the colour is
        // not 0x112233, without fixing which colour the mesh has instead.
        EXPECT_EQ(mesh->GetColor() == 0x112233, c.displayCopied);
        EXPECT_EQ(mesh->GetDisplayMode() == CQNLObject::kWireframe, c.displayCopied);
        EXPECT_EQ(mesh->m_DisplayFlags == 6, c.displayCopied);
        EXPECT_EQ(mesh->m_fTransparency, 0.5f) << "transparency is never copied";
        EXPECT_EQ(doc.m_Undo.GetCreatedIds(), (std::vector<unsigned>{2}));
        EXPECT_EQ(doc.m_Objects.GetCount(), 3) << "keep-source 1 leaves the source";
    }
}

TEST_F(DocTest, ReplacedObjectComesBackOnUndoAndGoesAgainOnRedo)
{
    CQNLDoc& doc = Start();
    Add("A");
    CTestObject* src = Add("B");
    Add("C");
    doc.m_Undo.Begin("Smooth");
    CTestObject* smoothed = new CTestObject("x");
    // Keep-source 0 moves B#1 out of the list into the undo step. The new object goes to the end
    // with the next id, 3, and its own name "x" gives way to the source's.
    doc.AddObject(src, smoothed, 0);
    EXPECT_EQ(ListNames(doc), (std::vector<std::string>{"A#0", "C#2", "B#3"}));
    doc.OnUndo();
    // The source returns with its old id 1 but at the end of the list, not in its former place
    // between A and C.
    EXPECT_EQ(ListNames(doc), (std::vector<std::string>{"A#0", "C#2", "B#1"}));
    EXPECT_EQ(doc.m_Objects.FindById(1), src);
    // A second call works as redo: it exchanges the same two objects again, so the new one returns
    // with id 3. The pointer check shows that it is the same object and not a copy.
    doc.OnUndo();
    EXPECT_EQ(ListNames(doc), (std::vector<std::string>{"A#0", "C#2", "B#3"}));
    EXPECT_EQ(doc.m_Objects.FindById(3), smoothed);
}

TEST_F(DocTest, CallerErrorsDoNotCorruptTheList)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    doc.AddObject(nullptr, a, 0);
    EXPECT_EQ(ListNames(doc), (std::vector<std::string>{"A#0"})) << "an object already in the list is not added twice";

    // A source that is not in the document but shares an id with an object that is must not
    // take that object away.
    CTestObject outside("Outside");
    outside.SetId(0);
    // Keep-source 0 asks for the source to be removed, the case in which a lookup by id alone
    // would drop A. Attributes are still taken from the outside source, hence the name Outside on
    // the object with id 1.
    doc.AddObject(&outside, new CTestObject("New"), 0);
    EXPECT_EQ(ListNames(doc), (std::vector<std::string>{"A#0", "Outside#1"}));
    // Nothing left the list, so the step keeps nothing. An object on the stack, as the source is
    // here, must not pass into the document's ownership.
    EXPECT_TRUE(doc.m_Undo.GetKeptObjects().empty());
}

TEST_F(DocTest, TypeListRuleAndCategories)
{
    CQNLDoc& doc = Start();
    CTestObject* lockedMesh = Add("LockedMesh", "", 2);
    lockedMesh->m_nEditLock = 1;
    Add("Mesh", "", 2);
    Add("Cloud", "", 1);
    Add("Indexed", "", 17);
    Add("Circle", "", 8);
    Add("Line", "", 5);
    Add("Plane", "", 4);
    Add("Triang", "", 15);

    struct Case {
        std::vector<int> types;
        std::vector<std::string> names;
    };
    // Type -1 matches every unlocked object, while a type given by number also matches locked
    // ones. The third row shows the nesting: the walk goes over the objects and tests each list
    // entry, so LockedMesh matches only 2, and Mesh matches both -1 and 2 and appears twice in a
    // row.
    const Case cases[] = {
        {{-1}, {"Mesh", "Cloud", "Indexed", "Circle", "Line", "Plane", "Triang"}},
        {{2}, {"LockedMesh", "Mesh"}},
        {{-1, 2}, {"LockedMesh", "Mesh", "Mesh", "Cloud", "Indexed", "Circle", "Line", "Plane", "Triang"}},
        {{1, 17}, {"Cloud", "Indexed"}},
    };
    for (const Case& c : cases) {
        std::vector<CQNLObject*> out;
        doc.CollectByTypeList(c.types, out);
        EXPECT_EQ(Names(out), c.names);
    }

    std::vector<CQNLObject*> out;
    EXPECT_EQ(doc.CollectCloudObjects(out), 2);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Cloud", "Indexed"})) << "list order, not category order";
    // The output still holds the 2 clouds, so 3 are new. The categories' own counts, 2, 3, 2 and
    // 1, add up to the eight objects added above, the locked one included.
    EXPECT_EQ(doc.CollectMeshObjects(out), 2 + 3) << "appends and returns the total size";
    out.clear();
    EXPECT_EQ(doc.CollectCurveObjects(out), 2);
    out.clear();
    EXPECT_EQ(doc.CollectPrimitiveObjects(out), 1);
}

TEST_F(DocTest, FindObjectsByNameAndGroupComparesLowerCaseGroups)
{
    CQNLDoc& doc = Start();
    CTestObject* clasp = Add("Clasp", "CastConst");
    CTestObject* base = Add("Base", "CastConst");
    Add("Clasp", "Defined");
    // These lend only their names to the search; they are not in the document and are given no
    // group.
    CTestObject refClasp("Clasp"), refBase("Base"), refMissing("Stabilizer");

    std::vector<CQNLObject*> out = {clasp};
    // The result follows the order of the references, Base before Clasp, although Clasp was added
    // first. The Clasp in group Defined is left out.
    EXPECT_TRUE(doc.FindObjectsByNameAndGroup({-1}, {&refBase, &refClasp}, out, "castconst"));
    EXPECT_EQ(out, (std::vector<CQNLObject*>{base, clasp})) << "the output is emptied first";
    // Only the object's group is lower-cased, not the argument, so an argument with capitals
    // matches nothing.
    EXPECT_FALSE(doc.FindObjectsByNameAndGroup({-1}, {&refClasp}, out, "CastConst"));
    EXPECT_TRUE(out.empty());
    // True needs a match for every reference. With one missing the call returns false but still
    // hands over those it found.
    EXPECT_FALSE(doc.FindObjectsByNameAndGroup({-1}, {&refClasp, &refMissing}, out, "castconst"));
    EXPECT_EQ(out, (std::vector<CQNLObject*>{clasp}));
}

TEST_F(DocTest, ObjectColorStartsFromTheCommonColourAndCancelChangesNothing)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    a->SetColor(0x0000FF);
    b->SetColor(0x0000FF);
    std::vector<int> shown;
    auto answer = [&](int result, int chosen) {
        // result and chosen are captured by value because the callback runs after answer has
        // returned; shown outlives both dialogs and can be a reference.
        HeadlessDialogs().m_ModalScript.push_back([&shown, result, chosen](CQNLDialog& dlg) {
            // Read before a colour is chosen, so it records what the dialog opened with.
            shown.push_back(dlg.GetPos(CQNLColorDlg::IDC_COLOR));
            dlg.UserChooseColor(CQNLColorDlg::IDC_COLOR, chosen);
            dlg.UserClick(result);
        });
    };
    answer(IDOK, 0x00FF00);
    doc.ChangeObjectColor({a, b});
    EXPECT_EQ(a->GetColor(), 0x00FF00);
    EXPECT_EQ(b->GetColor(), 0x00FF00);

    b->SetColor(0x123456);
    answer(IDCANCEL, 0x777777);
    doc.ChangeObjectColor({a, b});
    EXPECT_EQ(shown, (std::vector<int>{0x0000FF, 0xFFFFFF})) << "white when the colours differ";
    EXPECT_EQ(a->GetColor(), 0x00FF00);
    EXPECT_EQ(b->GetColor(), 0x123456);

    // The user closes the window: nothing changes.
    doc.ChangeObjectColor({a});
    EXPECT_EQ(a->GetColor(), 0x00FF00);
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.back(), CQNLColorDlg::IDD);
}

TEST_F(DocTest, PointSizeDialogChangesLiveAndCancelRestoresEachSize)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    CTestObject* b = Add("B");
    a->SetPointSize(2.5f);
    b->SetPointSize(4.0f);
    using Dlg = CQNLPixelSizeDlg;
    int start = 0;
    std::vector<float> whileOpen;
    std::vector<std::string> fieldAfter;
    auto& script = HeadlessDialogs().m_ModalScript;
    script.push_back([&](CQNLDialog& dlg) {
        // Read before any input, to catch the opening position: 2.5 and 4.0 give 2 and 4, which
        // differ, so the slider starts at 1.
        start = dlg.GetPos(Dlg::IDC_SLIDER);
        // Values outside 1 to 10 put the current size back at once.
        for (const char* typed : {"12", "0"}) {
            dlg.UserSetText(Dlg::IDC_SIZE, typed);
            fieldAfter.push_back(dlg.GetDlgItemText(Dlg::IDC_SIZE));
        }
        dlg.UserMoveSlider(Dlg::IDC_SLIDER, 7);
        fieldAfter.push_back(dlg.GetDlgItemText(Dlg::IDC_SIZE));
        // Taken while the dialog is still open, to show that the sizes change before OK or Cancel.
        whileOpen = {a->GetPointSize(), b->GetPointSize()};
        dlg.UserSetText(Dlg::IDC_SIZE, "9");
        // The fourth entry is the slider's position, not the field's text: a valid typed size must
        // move the slider too.
        fieldAfter.push_back(std::to_string(dlg.GetPos(Dlg::IDC_SLIDER)));
        dlg.UserClick(IDCANCEL);
    });
    doc.ChangeObjectPointSize({a, b});
    EXPECT_EQ(HeadlessDialogs().m_ModalTemplates.back(), 328);
    EXPECT_EQ(start, 1) << "whole-number sizes differ";
    EXPECT_EQ(fieldAfter, (std::vector<std::string>{"1", "1", "7", "9"}));
    EXPECT_EQ(whileOpen, (std::vector<float>{7, 7}));
    EXPECT_EQ(a->GetPointSize(), 2.5f) << "Cancel gives back the exact earlier size";
    EXPECT_EQ(b->GetPointSize(), 4.0f);
    // Two entries, matching the slider's 7 and the typed 9; the refused 12 and 0 changed no size.
    EXPECT_EQ(m_View.m_Hints, (std::vector<int>{1, 1})) << "each change redraws the views";

    // Cancel left the other object at 2.5. Both sizes are cut to 2, where rounding 2.9 would give
    // 3.
    b->SetPointSize(2.9f);
    script.push_back([&](CQNLDialog& dlg) {
        start = dlg.GetPos(Dlg::IDC_SLIDER);
        dlg.UserMoveSlider(Dlg::IDC_SLIDER, 5);
        dlg.UserClick(IDOK);
    });
    doc.ChangeObjectPointSize({a, b});
    EXPECT_EQ(start, 2) << "2.5 and 2.9 are both 2 as whole numbers";
    EXPECT_EQ(a->GetPointSize(), 5.0f);
    EXPECT_EQ(b->GetPointSize(), 5.0f);
}

TEST_F(DocTest, RenameStopsAtTheFirstCancel)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A", "G");
    CTestObject* b = Add("B", "G");
    CTestObject* c = Add("C", "G");
    // The user edits the two fields of the real dialog 365 and presses OK, then Cancel.
    auto& script = HeadlessDialogs().m_ModalScript;
    script.push_back([](CQNLDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Rename Object");
        EXPECT_EQ(dlg.GetDlgItemText(CRenameObjDlg::IDC_DESCRIPTION), "A");
        EXPECT_EQ(dlg.GetDlgItemText(CRenameObjDlg::IDC_ATTRIBUTE), "G");
        dlg.UserSetText(CRenameObjDlg::IDC_DESCRIPTION, "A2");
        dlg.UserSetText(CRenameObjDlg::IDC_ATTRIBUTE, "H");
        dlg.UserClick(IDOK);
    });
    script.push_back([](CQNLDialog& dlg) {
        // A changed field before Cancel shows that the typed name is dropped, not merely that
        // nothing was typed.
        dlg.UserSetText(CRenameObjDlg::IDC_DESCRIPTION, "B2");
        dlg.UserClick(IDCANCEL);
    });
    // Must stay unused: a third dialog would consume it and the size check at the end would find 0
    // instead of 1.
    script.push_back([](CQNLDialog& dlg) { dlg.UserClick(IDOK); });
    doc.RenameObjects({a, b, c});
    EXPECT_EQ(a->GetDisplayName(), "A2 (H)");
    EXPECT_EQ(b->GetName(), "B");
    EXPECT_EQ(c->GetName(), "C");
    EXPECT_EQ(script.size(), 1u) << "no dialog after the Cancel";
}

TEST_F(DocTest, ConstructionDisplayModeAndRetentionOffsetVisibility)
{
    CQNLDoc& doc = Start();
    CTestObject* clasp = Add("Clasp", "CastConst");
    CTestObject* lockedBase = Add("Base", "CastConst");
    lockedBase->m_nEditLock = 1;
    CTestObject* offset = Add("RetentionOffset", "Calculated");
    CTestObject* lockedOffset = Add("RetentionOffset", "Calculated");
    lockedOffset->m_nEditLock = 1;
    CTestObject* model = Add("FixedModel", "");

    doc.SetCastConstDisplayMode(CQNLObject::kTransparent);
    // The clasp and the unlocked offset take the mode just set, 11. Locked objects and the model,
    // which has no group, stay at 12.
    for (auto [o, mode] : {std::pair{clasp, 11}, {lockedBase, 12}, {offset, 11}, {lockedOffset, 12}, {model, 12}})
        EXPECT_EQ(o->GetDisplayMode(), mode) << o->GetName();

    // Unlike the display mode, visibility ignores the edit lock.
    doc.SetRetentionOffsetVisible(0);
    EXPECT_EQ(offset->IsVisible(), 0);
    EXPECT_EQ(lockedOffset->IsVisible(), 0) << "locked ones too";
    EXPECT_EQ(model->IsVisible(), 1);
}

TEST_F(DocTest, DeleteAllEmptiesObjectsOrderUndoAndSelections)
{
    CQNLDoc& doc = Start();
    CTestObject* a = Add("A");
    doc.m_Undo.Begin("Smooth");
    // Leaves one object in the list and the replaced one in the undo step, so both owners have
    // something to delete.
    doc.AddObject(a, new CTestObject("B"), 0);
    doc.m_Order.m_nState = 2;
    doc.m_Order.m_Patient = "Doe";
    doc.m_bOrderModified = true;
    doc.m_nStage = 1;
    // Refers to an object that DeleteAllObjects destroys; a selection left in place would hold a
    // dangling pointer.
    doc.SetStageSelection({doc.m_Objects.GetFirst()});
    // Counted once both objects exist, so the expected drop is 2: one from the list and one from
    // the undo step.
    const int alive = CTestObject::s_nAlive;

    doc.DeleteAllObjects();
    EXPECT_EQ(doc.m_Objects.GetCount(), 0);
    EXPECT_EQ(CTestObject::s_nAlive, alive - 2) << "the undo step's object is deleted too";
    EXPECT_EQ(doc.m_Order.m_nState, 0);
    EXPECT_TRUE(doc.m_Order.m_Patient.empty());
    EXPECT_FALSE(doc.m_bOrderModified);
    EXPECT_TRUE(doc.m_Selection1.empty());
    std::string text;
    EXPECT_FALSE(doc.OnUpdateUndo(text));
    Add("Next");
    EXPECT_EQ(doc.m_Objects.GetFirst()->GetId(), 0) << "ids start again";
}
