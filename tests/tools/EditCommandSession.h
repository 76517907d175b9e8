#pragma once
// A document with a view for running the editing commands through the dispatcher: the monitor's
// log captured, scripted dialog answers, and helpers that add objects and run a command on them
// as the stage-1 selection.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/support/LogCapture.h"

class EditCommandSession : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HeadlessDialogs().Reset();
        m_pLog = std::make_unique<CMonitorLogCapture>();
    }
    void TearDown() override
    {
        m_pLog.reset();
        HeadlessDialogs().Reset();
        ViewFixture::TearDown();
    }
    // Runs the command's dispatcher row on the objects as the stage-1 selection.
    void Run(int command, std::vector<CQNLObject*> selection)
    {
        Doc().m_Selection1 = std::move(selection);
        Doc().m_nPendingCommand = command;
        Doc().ExecutePendingCommand();
    }
    void Answer(std::function<void(CQNLDialog&)> script) { HeadlessDialogs().m_ModalScript.push_back(std::move(script)); }
    template <class T>
    T* Add(T* o, std::string name, std::string tag = "")
    {
        o->SetName(std::move(name));
        o->SetLinkTag(std::move(tag));
        Doc().AddObject(nullptr, o, 0);
        return o;
    }
    CObjPtCloud* AddCloud(std::string name, std::vector<std::array<float, 3>> points)
    {
        auto* cloud = new CObjPtCloud;
        for (const auto& p : points) {
            CQNLPt r;
            r.x = p[0], r.y = p[1], r.z = p[2];
            r.nz = 1.0f;
            cloud->AddPoint(r);
        }
        cloud->CalcBoundingBox();
        return Add(cloud, std::move(name));
    }
    CObjCylinder* AddCylinder(const float* base, const float* top, float radius)
    {
        auto* c = new CObjCylinder(0);
        c->SetBaseCenter(base[0], base[1], base[2]);
        c->SetTopCenter(top[0], top[1], top[2]);
        c->SetRadius(radius);
        return Add(c, "Cyl");
    }
    std::unique_ptr<CMonitorLogCapture> m_pLog;
};
