#pragma once
// A headless application and document for the casting finishing: a fresh profile per test,
// the headless user interface reset, meshes added under their names and groups, and the
// document's commands run by id.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "app/document/CQNLHeadlessSession.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/casting/CastingMeshes.h"

class FinishingSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessUI().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path dir = TestTempDir("finishing-" + name);
        SetQnlProfilePath(dir / "Casting.ini");
        QnlProfile().WriteProfileString("Settings", "DataPath", dir.string());
        QnlProfile().WriteProfileString("Settings", "ArchivePath", dir.string());
        m_Folder = dir;
        m_pSession = std::make_unique<CQNLHeadlessSession>();
    }
    void TearDown() override { m_pSession.reset(); }

    CQNLDoc& Doc() { return m_pSession->Doc(); }

    // Adds a copy of the mesh under the name and group; returns the document's object.
    CObjTriMesh* AddMesh(const CObjTriMesh& mesh, const std::string& name, const std::string& group = "")
    {
        auto* o = new CObjTriMesh(mesh);
        o->CalcBoundingBox();
        Doc().AddObject(nullptr, o, 0);
        o->SetName(name);
        o->SetGroupName(group);
        return o;
    }
    CObjTriMesh* AddBall(const std::string& name, const std::string& group, float radius, float x, float y = 0.0f,
                         float z = 0.0f, int subdivisions = 3)
    {
        CObjTriMesh ball;
        MakeBall(ball, subdivisions, radius, x, y, z);
        return AddMesh(ball, name, group);
    }

    // The unlocked meshes of a group, in list order.
    std::vector<CObjTriMesh*> InGroup(const std::string& group, bool locked = false)
    {
        std::vector<CObjTriMesh*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group && (o->m_nEditLock != 0) == locked)
                out.push_back(dynamic_cast<CObjTriMesh*>(o));
        return out;
    }
    CObjTriMesh* Named(const std::string& name)
    {
        return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName(name, 0));
    }
    std::vector<std::string>& Messages() { return HeadlessUI().m_Messages; }

    std::unique_ptr<CQNLHeadlessSession> m_pSession;
    std::filesystem::path m_Folder;
};
