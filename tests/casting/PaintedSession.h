#pragma once
// A headless session on a painted scan: the scan laid flat and painted grey as "FixedModel" in the
// document (as in the construction dialogs' session, with its view and order folder) and the
// construction defaults with "StoreDimensions" 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "tests/casting/ConstructionSession.h"
#include "casting/autoconstruct/CCastAutoConstructSettings.h"
#include "tests/casting/PaintedMarkings.h"

class PaintedSession : public ConstructionSession {
protected:
    void SetUp() override
    {
        ConstructionSession::SetUp();
        App().LoadConstructionDefaults();
        App().m_nStoreDimensions = 0;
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
    std::vector<CObjTriMesh*> Built()
    {
        std::vector<CObjTriMesh*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o != m_pModel)
                if (auto* mesh = dynamic_cast<CObjTriMesh*>(o))
                    out.push_back(mesh);
        return out;
    }
};

