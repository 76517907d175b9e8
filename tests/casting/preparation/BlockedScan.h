#pragma once
// A headless view (300 x 300) on an order whose "WorkModel" is the oriented upper arch scan
// with the undercut depths the insertion direction leaves, blocked out through the command, for
// the tests of the block-out brushes.

#include <cmath>
#include <string>
#include <vector>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/casting/preparation/PreparationFixtures.h"

class BlockedScanView : public ViewFixture {
protected:
    int Width() const override { return 300; }
    int Height() const override { return 300; }
    void SetUp() override
    {
        ViewFixture::SetUp();
        HeadlessDialogs().Reset();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        App().m_ArchivePath = TestTempDir("blocked-scan-" + name).string();
        Doc().m_Order.m_JobId = "00041";
    }
    CObjTriMesh* Mesh(const char* name) { return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByName(name, 1)); }
    int CountNamed(const std::string& name)
    {
        int n = 0;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            n += o->GetName() == name;
        return n;
    }
    // "WorkModel" and "InsertionDir", then Block Out (the draft angle answered with OK); false
    // when the scan is missing or the block-out failed.
    bool BlockOutScan()
    {
        auto* model = new CObjTriMesh;
        if (!ReadOrientedScan("upper_gap_16k.ply", *model)) {
            delete model;
            return false;
        }
        const float up[3] = {0, 0, 1};
        std::vector<float> depths;
        float maxDepth = 0.0f;
        CQNLUndercuts().ShowUndercuts(model, up, depths, maxDepth);
        for (size_t i = 0; i < depths.size(); ++i)
            model->m_Points[i].state = static_cast<int>(std::fabs(depths[i]) * 1000.0f);
        Doc().AddObject(nullptr, model, 0);
        model->SetName("WorkModel");
        auto* direction = new CObjPtCloud;
        direction->AddPoint(CQNLPt{});
        Doc().AddObject(nullptr, direction, 0);
        direction->SetName("InsertionDir");
        HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) { d.UserClick(IDOK); });
        Doc().OnCommand(33617);
        return Mesh("BlockedModel") != nullptr;
    }
};
