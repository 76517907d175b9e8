// Unify Z-Level, the model base tool, on a headless view: the plate under the model, the wheel
// scaling in top view with its limits, the height drag stopped at the upper limit in side view,
// the model closed at the plate on Enter, and on the Create Model path a failed attempt that
// keeps the tool open and an ESC that delivers the model as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "resources/ModelCreationIds.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"
#include "tools/modelling/CCreateModelClipDlg.h"

namespace {

struct Box {
    float v[6];
    explicit Box(const CQNLObject& o) { o.GetBoundingBox(v[0], v[1], v[2], v[3], v[4], v[5]); }
    float operator[](int i) const { return v[i]; }
};

// The icosphere of radius 5 without the triangles reaching below z = -2: open at its bottom.
std::unique_ptr<CObjTriMesh> Dome()
{
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 5.0f);
    for (CQNLMeshTri& t : sphere.m_Triangles) {
        bool low = false;
        for (int v : t.v)
            low = low || sphere.m_Points[static_cast<size_t>(v)].z < -2.0f;
        t.flag = low ? -1 : 0;
    }
    auto dome = std::make_unique<CObjTriMesh>();
    sphere.CopyUnmarkedTo(dome.get());
    dome->CalcBoundingBox();
    dome->CalcNormals();
    return dome;
}

class ModelBaseTool : public ViewFixture {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 160; }
    void TearDown() override
    {
        if (Tool())
            Tool()->DestroyWindow();
        ViewFixture::TearDown();
    }
    CCreateModelClipDlg* Tool() { return dynamic_cast<CCreateModelClipDlg*>(View().GetActiveElement()); }
    CObjTriMesh* AddDome()
    {
        CObjTriMesh* dome = Dome().release();
        Doc().AddObject(nullptr, dome, 0);
        dome->SetName("Jaw");
        return dome;
    }
    // Opens the tool through its command on the objects.
    void Open(const std::vector<CQNLObject*>& objects)
    {
        Fit();
        View().CameraToTopView();
        Doc().m_Selection1 = objects;
        const CQNLCommandRow* row = CQNLCommandRows::Get().Find(33462);
        ASSERT_NE(row, nullptr);
        (*row)(Doc());
        ASSERT_NE(Tool(), nullptr);
    }
    std::string UndoStep()
    {
        std::string step;
        Doc().m_Undo.GetMenuName(step);
        return step;
    }
    CObjTriMesh* FindGroup(const std::string& group)
    {
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                return dynamic_cast<CObjTriMesh*>(o);
        return nullptr;
    }
};

} // namespace

TEST_F(ModelBaseTool, PlateUnderTheModelAndTheWheelScalesItWithinItsLimits)
{
    CObjTriMesh* dome = AddDome();
    Open({dome});
    CCreateModelClipDlg* tool = Tool();
    EXPECT_FLOAT_EQ(tool->m_fStartHeight, Box(*dome)[4]);
    EXPECT_FLOAT_EQ(tool->m_fUpperLimit, Box(*dome)[5]);
    EXPECT_FLOAT_EQ(tool->m_fLowerLimit, Box(*dome)[4] - 10.0f);
    ASSERT_GE(tool->m_Base.GetNumPoints(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_FLOAT_EQ(tool->m_Base.m_Points[static_cast<size_t>(i)].z, Box(*dome)[4]);
    // The outline's box centre lies over the model's.
    EXPECT_NEAR((Box(tool->m_Base)[0] + Box(tool->m_Base)[1]) / 2, (Box(*dome)[0] + Box(*dome)[1]) / 2, 1e-4f);
    Paint();
    EXPECT_EQ(HeadlessUI().m_StatusText[1], QnlLoadString(133)) << "with selected objects: no ENTER hint";

    EXPECT_EQ(tool->OnMouseWheel(4, 120, 0, 0), 0) << "with SHIFT the view zooms";
    EXPECT_FLOAT_EQ(tool->m_fBaseScale, 1.0f);
    for (int notch = 0; notch < 10; ++notch)
        EXPECT_EQ(tool->OnMouseWheel(0, 120, 0, 0), 1);
    EXPECT_NEAR(tool->m_fBaseScale, 1.39f, 0.005f);
    // The step that passes 2 still applies; after it the wheel does nothing either way.
    while (tool->m_fBaseScale <= 2.0f)
        tool->OnMouseWheel(0, 120, 0, 0);
    const float passed = tool->m_fBaseScale;
    const float x = tool->m_Base.m_Points[0].x;
    tool->OnMouseWheel(0, 120, 0, 0);
    tool->OnMouseWheel(0, -120, 0, 0);
    EXPECT_EQ(tool->m_fBaseScale, passed);
    EXPECT_EQ(tool->m_Base.m_Points[0].x, x);
}

TEST_F(ModelBaseTool, SideViewDragStopsAtTheUpperLimitAndIgnoresTurnsAndWheel)
{
    CObjTriMesh* dome = AddDome();
    Open({dome});
    View().CameraToFrontView();
    Paint();
    CCreateModelClipDlg* tool = Tool();
    ASSERT_TRUE(tool->m_bSideView);
    const CObjTriMesh before(tool->m_Base);
    // Turns and the wheel change nothing in side view; the wheel is still taken.
    tool->OnDrag(100, 80, 1);
    tool->OnDrag(150, 80, 1);
    tool->OnDragEnd(160, 80);
    EXPECT_EQ(tool->OnMouseWheel(0, 120, 0, 0), 1);
    EXPECT_TRUE(SameMesh(tool->m_Base, before));
    // A right drag far upwards: the base stops exactly at the upper limit.
    tool->OnRightDrag(100, 150, 2);
    for (int y = 140; y >= 0; y -= 10)
        tool->OnRightDrag(100, y, 2);
    tool->OnTransformEnd(100, 0);
    EXPECT_EQ(tool->m_Base.m_Points[0].z, tool->m_fUpperLimit);
}

TEST_F(ModelBaseTool, EnterClosesTheModelAtThePlateInItsOwnUndoStep)
{
    CObjTriMesh* dome = AddDome();
    Open({dome});
    Tool()->CheckRadioButton(IDC_MB_NONE, IDC_MB_RP, IDC_MB_MILLING);
    View().OnKeyDown(13, 1, 0);
    EXPECT_EQ(Tool(), nullptr) << "the tool ended";
    CObjTriMesh* model = FindGroup("ModelJaw");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_EQ(model->GetName(), "Jaw");
    const EdgeCensus census = CountEdges(*model);
    EXPECT_EQ(census.open + census.nonManifold, 0) << "milling closes the model";
    EXPECT_EQ(UndoStep(), "Unify Z-Level");
    EXPECT_EQ(Doc().m_Objects.FindById(dome->GetId()), nullptr) << "keep old data off: the source went";
}

TEST_F(ModelBaseTool, FailedAttemptKeepsTheToolAndEscapeDeliversTheModelAsItWas)
{
    CObjTriMesh* jaw = AddDome();
    Fit();
    View().CameraToTopView();
    Doc().m_Undo.Begin("Create Model");
    auto* tool = new CCreateModelClipDlg;
    tool->m_pSource = jaw;
    tool->m_pModel = new CObjTriMesh(*jaw);
    // A plate above the whole model: nothing is left above it, the creation fails.
    tool->m_fStartHeight = Box(*jaw)[5] + 5.0f;
    tool->m_fUpperLimit = tool->m_fStartHeight;
    tool->m_fLowerLimit = tool->m_fStartHeight - 10.0f;
    tool->m_nManufacturingType = 0;
    ASSERT_TRUE(tool->Create(CCreateModelClipDlg::kTemplateHidden));
    Paint();
    EXPECT_EQ(HeadlessUI().m_StatusText[1], QnlLoadString(132));
    View().OnKeyDown(13, 1, 0);
    ASSERT_EQ(Tool(), tool) << "the tool stays open";
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), "Error unifying Z-Level!");
    EXPECT_EQ(FindGroup("ModelJaw"), nullptr);
    View().OnKeyDown(27, 1, 0);
    EXPECT_EQ(Tool(), nullptr);
    CObjTriMesh* model = FindGroup("ModelJaw");
    ASSERT_NE(model, nullptr) << "ESC still delivers the model";
    EXPECT_TRUE(SameMesh(*model, *Dome())) << "unchanged by the failed attempt";
    EXPECT_EQ(model->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_EQ(UndoStep(), "Create Model");
}
