#pragma once
// A headless session for the construction element dialogs on real scans: "FixedModel" is
// upper_gap_16k turned so that its teeth point down (-z), and lower_full_16k lies below it as
// "Antagonist", teeth up, its highest cusp 0.5 mm under the model's lowest one. The contour of
// a clasp is an open arc around the model's lowest cusp, laid onto the occlusal surface; the
// curve-definition dialog that "Define" opens is given that line and accepted.

#include <cmath>
#include <numbers>
#include <string>

#include "app/document/CQNLDocCommandSupport.h"
#include "casting/commands/construction/CCastClaspDlg.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/casting/CastingMeshes.h"
#include "tools/curves/CPreplineDlg.h"
#include "tests/support/SharedScans.h"

class ConstructionSession : public ViewFixture {
protected:
    int Width() const override { return 400; }
    int Height() const override { return 400; }
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pSession->SetActiveView(&View());
        // The order folder the finished elements are autosaved into.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        App().m_ArchivePath = TestTempDir("construction-orders-" + name).string();
    }
    void TearDown() override
    {
        // A test that skipped before SetUp (no shared scans) has no session.
        if (m_pSession)
            m_pSession->SetActiveView(nullptr);
        ViewFixture::TearDown();
    }

    // Loads the two scans into the document; false when the shared scans are absent.
    bool LoadScans(bool withAntagonist = true)
    {
        auto* model = new CObjTriMesh;
        if (!ReadDentalScan("upper_gap_16k.ply", *model)) {
            delete model;
            return false;
        }
        Doc().AddObject(nullptr, model, 0);
        model->SetName("FixedModel");
        m_pModel = model;
        CObjTriMesh* antagonist = nullptr;
        if (withAntagonist) {
            antagonist = new CObjTriMesh;
            if (!ReadDentalScan("lower_full_16k.ply", *antagonist)) {
                delete antagonist;
                return false;
            }
            Doc().AddObject(nullptr, antagonist, 0);
            antagonist->SetName("Antagonist");
            m_pAntagonist = antagonist;
        }
        PutIntoOcclusion(*model, antagonist, 0.5f);
        Fit();
        View().m_OpenGLFunc.SetBottomView();
        View().Redraw();
        return true;
    }

    // An open arc of the angle (degrees) and radius (mm) around the model's lowest cusp, every
    // 0.25 mm, each point on the first surface met from below with that triangle's normal.
    CObjPtCloud ContourAroundCusp(float radius = 3.5f, float degrees = 240.0f)
    {
        const CQNLPt* tip = &m_pModel->m_Points.front();
        for (const CQNLPt& p : m_pModel->m_Points)
            if (p.z < tip->z)
                tip = &p;
        return ArcOnModel(tip->x, tip->y, radius, degrees);
    }

    // An arc of the angle (degrees, 360: a closed loop without a repeated end point) and radius
    // (mm) about (x, y), every 0.25 mm, each point on the first surface of the model (or the
    // given mesh) met from below (or above) with that triangle's normal; a control point every
    // 5 mm.
    CObjPtCloud ArcOnModel(float x, float y, float radius, float degrees, CObjTriMesh* mesh = nullptr,
                           bool fromBelow = true)
    {
        CObjTriMesh* surface = mesh ? mesh : m_pModel;
        surface->UpdateMeshGrid(3 * surface->GetAverageEdgeLength());
        const CQNLMeshGrid* grid = surface->GetMeshGrid();
        float box[6];
        surface->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        const float up[3] = {0, 0, fromBelow ? 1.0f : -1.0f};
        CObjPtCloud contour;
        const bool closed = degrees >= 360.0f;
        const double arc = degrees * std::numbers::pi / 180;
        const int n = static_cast<int>(arc * radius / 0.25);
        for (int i = 0; i < n + (closed ? 0 : 1); ++i) {
            const double a = arc * i / n;
            const float from[3] = {x + radius * static_cast<float>(std::cos(a)),
                                   y + radius * static_cast<float>(std::sin(a)), fromBelow ? box[4] - 20 : box[5] + 20};
            int triangle = -1;
            float hit[3];
            grid->FirstHitOnRay(from, up, triangle, hit);
            if (triangle < 0)
                continue;
            const CQNLMeshTri& t = surface->m_Triangles[static_cast<size_t>(triangle)];
            CQNLPt p;
            p.x = hit[0], p.y = hit[1], p.z = hit[2];
            p.nx = t.nx, p.ny = t.ny, p.nz = t.nz;
            // A control point every 5 mm, as the curve definition sets them.
            p.state = i % 20 == 0 || i == n ? 0 : -1;
            contour.AddPoint(p);
        }
        contour.CalcBoundingBox();
        return contour;
    }

    // The open construction dialog of the type (the views' active element), or null.
    template <class Dlg>
    static Dlg* OpenDialog()
    {
        return dynamic_cast<Dlg*>(QnlActiveElement());
    }

    // "Define", then the curve-definition dialog is given the line and accepts it.
    static void DefineContour(CCastCurveElementDlg& dlg, const CObjPtCloud& contour)
    {
        ASSERT_TRUE(dlg.UserClick(IDC_CAST_DEFINE));
        CPreplineDlg* curve = dlg.m_pCurveDialog;
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->m_nMode, 7);
        EXPECT_FALSE(dlg.IsWindowVisible()) << "the dialog hides while the line is drawn";
        ASSERT_NE(curve->m_pLine, nullptr);
        curve->m_pLine->m_Points = contour.m_Points;
        curve->NotifyChanged(curve->m_pLine);
        curve->OnOK();
        ASSERT_EQ(dlg.m_pCurveDialog, nullptr);
        EXPECT_TRUE(dlg.IsWindowVisible());
    }

    std::vector<CQNLObject*> Group(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }

    CObjTriMesh* m_pModel = nullptr;
    CObjTriMesh* m_pAntagonist = nullptr;

};

#define QNL_REQUIRE_SCANS(...)                                                                      \
    QNL_LOAD_SHARED_SCANS(LoadScans(__VA_ARGS__), "dental/upper_gap_16k.ply", "dental/lower_full_16k.ply")
