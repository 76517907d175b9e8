#pragma once
// The document's menu commands driven headless: scenes of named objects, the update of a command
// (enabled, ticked, text), running a command, and recorders in place of the tools, which note
// each request a command hands over.

#include <map>
#include <string>
#include <vector>

#include "app/dispatch/CQNLToolEntryPoints.h"
#include "platform/CQNLCommandTarget.h"
#include "tests/app/AppFixture.h"

// One object of a scene.
struct ObjEntry {
    std::string name;
    std::string group = "";
    int type = CQNLObject::kTriMesh;
    int visible = 1;
    int mode = CQNLObject::kGouraud;
    int elementType = -1;
    int locked = 0;
};

class DocCommandFixture : public AppFixture {
protected:
    // Every tool, so that a test can record all of them.
    static std::vector<EQnlTool> AllTools()
    {
        std::vector<EQnlTool> tools;
        for (int t = static_cast<int>(EQnlTool::kImproveModel); t <= static_cast<int>(EQnlTool::kPointDistance2D); ++t)
            tools.push_back(static_cast<EQnlTool>(t));
        return tools;
    }

    // The tests swap tools for recorders or take them out; the program's own openers come back
    // afterwards, so that later tests of the same process see the real table.
    void SetUp() override
    {
        m_SavedTools = CQNLToolEntryPoints::Get().Snapshot();
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        CQNLToolEntryPoints::Get().Restore(m_SavedTools);
        AppFixture::TearDown();
    }
    CQNLToolEntryPoints::Table m_SavedTools;

    // Replaces every tool by a recorder of its requests (with the object names at that time).
    void RecordTools()
    {
        for (EQnlTool tool : AllTools())
            CQNLToolEntryPoints::Get().Register(tool, [this](CQNLDoc&, const CQNLToolRequest& r) {
                m_Requests.push_back(r);
                std::vector<std::string> names;
                for (const CQNLObject* o : r.objects)
                    names.push_back(o->GetName());
                m_RequestNames.push_back(names);
            });
    }

    // The single candidate is taken at once (the setting's default, written to be explicit).
    static void WriteForceObjSel0() { QnlProfile().WriteProfileInt("Settings", "ForceObjSel", 0); }

    CTestObject* AddEntry(const ObjEntry& s)
    {
        CTestObject* o = Add(s.name, s.group, s.type);
        o->SetVisible(s.visible);
        o->SetDisplayMode(s.mode);
        o->m_ConstructionRecord.m_nElementType = s.elementType;
        o->m_nEditLock = s.locked;
        return o;
    }
    std::vector<CTestObject*> AddScene(const std::vector<ObjEntry>& scene)
    {
        std::vector<CTestObject*> objects;
        for (const ObjEntry& s : scene)
            objects.push_back(AddEntry(s));
        return objects;
    }

    CQNLCmdUI Update(unsigned id)
    {
        CQNLCmdUI ui;
        ui.id = id;
        EXPECT_TRUE(Doc().OnUpdateCommand(ui)) << "the document should handle " << id;
        return ui;
    }
    void Run(unsigned id) { EXPECT_TRUE(Doc().OnCommand(id)) << "the document should handle " << id; }

    // Visibility and display mode of every object, to show that a command changed nothing.
    std::vector<std::pair<int, int>> SceneState()
    {
        std::vector<std::pair<int, int>> state;
        for (const CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            state.push_back({o->IsVisible(), o->GetDisplayMode()});
        return state;
    }

    std::vector<CQNLToolRequest> m_Requests;
    std::vector<std::vector<std::string>> m_RequestNames;
};
