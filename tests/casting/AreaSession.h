#pragma once
// The construction session of the area elements: loops and lines laid onto the scans from
// below or above, and the curve-definition dialog given a line and accepted.

#include <cmath>
#include <numbers>

#include "app/document/CQNLDoc.h"
#include "tests/casting/AreaFixtures.h"
#include "tests/casting/ConstructionSession.h"
#include "tools/curves/CPreplineDlg.h"

class AreaSession : public ConstructionSession {
protected:
    // Half a turn about x: a model laid teeth down for the occlusion faces up (+z) afterwards,
    // as the upper base and retention borders expect of the model they are drawn on.
    static void TurnOver(CObjTriMesh& mesh)
    {
        for (CQNLPt& p : mesh.m_Points) {
            p.y = -p.y, p.z = -p.z;
            p.ny = -p.ny, p.nz = -p.nz;
        }
        mesh.DropDerivedData();
        mesh.CalcNormals();
        mesh.CalcBoundingBox();
    }

    // lower_full_16k as "FixedModel", teeth up (+z); false when the shared scan is absent.
    bool LoadLowerModel()
    {
        auto* model = new CObjTriMesh;
        if (!ReadDentalScan("lower_full_16k.ply", *model)) {
            delete model;
            return false;
        }
        for (CQNLPt& p : model->m_Points) {
            const float y = p.y, ny = p.ny;
            p.y = -p.z, p.ny = -p.nz;
            p.z = y, p.nz = ny;
        }
        model->DropDerivedData();
        model->CalcNormals();
        model->CalcBoundingBox();
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        Fit();
        View().m_OpenGLFunc.SetTopView();
        View().Redraw();
        return true;
    }
    // The open curve-definition dialog (the views' active element) is given the line and
    // accepts it, or rejects it.
    static void DrawAndAccept(const CObjPtCloud& line, bool accept = true)
    {
        auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
        ASSERT_NE(curve, nullptr);
        ASSERT_NE(curve->m_pLine, nullptr);
        curve->m_pLine->m_Points = line.m_Points;
        curve->NotifyChanged(curve->m_pLine);
        if (accept)
            curve->OnOK();
        else
            curve->OnCancel();
    }
    CObjTriMesh* ElementNamed(const std::string& name, const std::string& group = "CastConst")
    {
        return dynamic_cast<CObjTriMesh*>(Doc().m_Objects.FindByNameAndGroup(name, group));
    }
};
