#pragma once
// A headless session on a painted scan: the scan laid flat and painted grey as "FixedModel" in the
// document, the view looking at it, construction defaults with "StoreDimensions" 0, and the
// framework of markings the automated-construction tests paint on the upper jaw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CQNLApp.h"
#include "app/CQNLDoc.h"
#include "tests/app/ViewTestSupport.h"
#include "casting/autoconstruct/CCastAutoConstructSettings.h"
#include "tests/casting/PaintedMarkings.h"

class PaintedSession : public ViewFixture {
protected:
    int Width() const override { return 400; }
    int Height() const override { return 400; }
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pSession->SetActiveView(&View());
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        App().m_ArchivePath = TestTempDir("auto-construction-" + name).string();
        App().LoadConstructionDefaults();
        App().m_nStoreDimensions = 0;
    }
    void TearDown() override
    {
        m_pSession->SetActiveView(nullptr);
        ViewFixture::TearDown();
    }
    // The grey scan as "FixedModel"; false when the shared scans are absent.
    bool LoadModel(const char* file)
    {
        auto* model = new CObjTriMesh;
        if (!LoadGreyScan(file, *model)) {
            delete model;
            return false;
        }
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        Fit();
        return true;
    }
    // On the upper jaw: two retention-area borders on the palate's slopes, a base border over the
    // palate and three clasp lines on the teeth.
    void PaintUpperFramework()
    {
        CObjTriMesh& m = *m_pModel;
        const CCastAutoConstructSettings s;
        const auto [lx, ly] = BoxPlace(m, 0.38f, 0.45f);
        const auto [rx, ry] = BoxPlace(m, 0.62f, 0.45f);
        PaintMarking(m, CircleOnScan(m, lx, ly, 4.0f), s.retentionArea.colour, true);
        PaintMarking(m, CircleOnScan(m, rx, ry, 4.0f), s.retentionArea.colour, true);
        const auto [bx, by] = BoxPlace(m, 0.5f, 0.66f);
        PaintMarking(m, CircleOnScan(m, bx, by, 6.0f), s.base.colour, true);
        const auto [ax, ay] = BoxPlace(m, 0.11f, 0.35f);
        PaintMarking(m, LineOnScan(m, ax, ay, ax, ay + 12), s.clasp.colour, false);
        const auto [cx, cy] = BoxPlace(m, 0.87f, 0.35f);
        PaintMarking(m, LineOnScan(m, cx, cy, cx, cy + 12), s.clasp.colour, false);
        const auto [fx, fy] = BoxPlace(m, 0.5f, 0.88f);
        PaintMarking(m, LineOnScan(m, fx - 6, fy, fx + 6, fy), s.clasp.colour, false);
    }
    std::vector<CObjTriMesh*> Built()
    {
        std::vector<CObjTriMesh*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o != m_pModel)
                if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
                    out.push_back(mesh);
        return out;
    }
    CObjTriMesh* m_pModel = nullptr;
};

