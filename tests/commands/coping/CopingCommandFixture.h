#pragma once
// The coping commands' test document: objects added as inputs, results found by group, and
// the modal dialogs answered through their controls.
#include <functional>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/coping/ShapeGridFixtures.h"
#include "tests/support/ObjectSummary.h"
#include "tests/support/ScriptedEsc.h"

class CopingCommands : public MeshCommandFixture {
protected:
    template <class T> T* Add(T* object, const std::string& name)
    {
        object->SetName(name);
        object->SetGroupName("Input");
        object->CalcBoundingBox();
        Doc().AddObject(nullptr, object, 0);
        return object;
    }
    CObjPtCloud* AddGrid(const std::string& name, int rings, int meridians, bool closed)
    {
        auto* grid = new CObjPtCloud;
        shapefixtures::MakeGrid(*grid, rings, meridians, closed);
        return Add(grid, name);
    }
    std::vector<CQNLObject*> Group(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o : Objects())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
    // The next modal dialog: its controls checked by look, then set by set, then OK.
    static void Answer(std::function<void(CQNLDialog&)> look, std::function<void(CQNLDialog&)> set)
    {
        HeadlessDialogs().m_ModalScript.push_back([look, set](CQNLDialog& d) {
            if (look)
                look(d);
            if (set)
                set(d);
            d.UserClick(IDOK);
        });
    }
    static void Cancel()
    {
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDCANCEL); });
    }
    // Runs the stage (its command with its dialogs answered) with ESC pressed at the step-th
    // progress step and expects the document as it was: the same objects, unchanged, the same
    // undo step (unless sameUndo is false: a step the command opens before its long work),
    // no message and the bar emptied.
    void ExpectStoppedByEsc(int step, const std::function<void()>& stage, bool sameUndo = true)
    {
        SCOPED_TRACE("ESC at progress step " + std::to_string(step));
        const std::vector<std::string> before = ObjectSummaries(Objects());
        const std::string undo = UndoText();
        CEscOnceUI ui;
        ui.m_CancelAfterPumps = step;
        {
            CInstalledUI installed(ui);
            stage();
        }
        EXPECT_GE(ui.m_PumpCalls, step) << "the stage showed its progress";
        EXPECT_EQ(ui.m_CancelAfterPumps, -1) << "ESC was seen";
        EXPECT_EQ(ObjectSummaries(Objects()), before) << "no partial object";
        if (sameUndo)
            EXPECT_EQ(UndoText(), undo) << "no undo step";
        EXPECT_TRUE(ui.m_Messages.empty()) << "nothing said beyond the stop: " << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
        ASSERT_FALSE(ui.m_Progress.empty());
        EXPECT_EQ(ui.m_Progress.back(), 0) << "the bar emptied";
    }
};
