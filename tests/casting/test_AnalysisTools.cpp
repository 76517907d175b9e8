// The occlusion plot and the material thickness, opened by their document commands on small
// scenes built in code and driven by keys and mouse moves as the view hands them over: the
// measured values and colours, the label under the cursor, the antagonist cycle, hiding and
// restoring the scene, and the scenes without a model.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/analysis/CAnaMatThicknessDlg.h"
#include "casting/analysis/CCastOcclusionPlotDlg.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class AnalysisTools : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        CQNLCommandRows::Get(); // registers the tools' openers
    }
    CObjTriMesh* AddSheet(const std::string& name, const std::string& group, int n, float spacing, float z, float x0,
                          float y0)
    {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, n, n, spacing, z, x0, y0);
        mesh->SetName(name);
        mesh->SetGroupName(group);
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    }
    // A closed box [0, 4] x [0, 4] x [-1, 3] as "Antagonist".
    CObjTriMesh* AddAntagonist()
    {
        auto* box = new CObjTriMesh;
        MakeCube(*box, 1.0f);
        for (CQNLPt& p : box->m_Points) {
            p.x *= 4.0f;
            p.y *= 4.0f;
            p.z = 4.0f * p.z - 1.0f;
        }
        box->CalcNormals();
        box->CalcBoundingBox();
        box->SetName("Antagonist");
        box->SetDisplayMode(CQNLObject::kGouraud);
        box->m_fTransparency = 0.3f;
        Doc().AddObject(nullptr, box, 0);
        return box;
    }
    template <class Tool>
    Tool* OpenTool()
    {
        return dynamic_cast<Tool*>(View().GetActiveElement());
    }
};

} // namespace

TEST_F(AnalysisTools, OcclusionPlotMeasuresDownwardsCyclesTheAntagonistAndRestores)
{
    CObjTriMesh* model = AddSheet("FixedModel", "Calculated", 4, 0.5f, -0.8f, 1.0f, 1.0f);
    CObjTriMesh* element = AddSheet("Clasp", "CastConst", 4, 0.5f, -0.6f, 1.0f, 1.0f);
    // An element beside the antagonist: not enclosed, not measured.
    CObjTriMesh* outside = AddSheet("Rest", "CastConst", 1, 1.0f, 0.0f, 10.0f, 0.0f);
    outside->SetColor(0x0000FF);
    CObjTriMesh* antagonist = AddAntagonist();
    Doc().OnOcclusionPlot();
    auto* tool = OpenTool<CCastOcclusionPlotDlg>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(App().m_nOcclusionPlot, 1);
    EXPECT_EQ(tool->m_nActive, 1);
    ASSERT_EQ(tool->m_Mesh.GetNumPoints(), 25 + 25 + 4);
    EXPECT_EQ(tool->m_CumulativeCounts, (std::vector<int>{25, 50, 54}));
    for (int v = 0; v < 54; ++v) {
        const float expected = v < 25 ? 0.2f : v < 50 ? 0.4f : 0.0f;
        EXPECT_NEAR(tool->m_Values[v], expected, 1e-5f) << v;
    }
    // Colours: 0.2 green to yellow, 0.4 yellow to red, unmeasured in the object colour.
    auto colour = [tool](int v) {
        return std::vector<float>(tool->GetColours().begin() + 3 * v, tool->GetColours().begin() + 3 * v + 3);
    };
    EXPECT_NEAR(colour(0)[0], 0.8f, 1e-5f);
    EXPECT_EQ(colour(0)[1], 1.0f);
    EXPECT_NEAR(colour(30)[1], 0.4f, 1e-5f);
    EXPECT_EQ(colour(52), (std::vector<float>{1, 0, 0}));
    for (CQNLObject* o : std::vector<CQNLObject*>{model, element, outside, antagonist})
        EXPECT_EQ(o->IsVisible(), 0) << o->GetName();
    float box[6];
    ASSERT_TRUE(tool->GetExtents(box[0], box[1], box[2], box[3], box[4], box[5]));
    EXPECT_FLOAT_EQ(box[1], 11.0f);

    // The label: the mean of the hit triangle's values; a held button leaves it alone.
    const float above[3] = {1.6f, 1.6f, 5.0f}, down[3] = {0, 0, -1};
    tool->UpdateLabel(above, down);
    EXPECT_EQ(tool->m_Label, "0.400") << "the element lies above the model";
    tool->OnMouseMove(5, 5, MK_LBUTTON);
    EXPECT_EQ(tool->m_Label, "0.400");
    const float beside[3] = {20.0f, 20.0f, 5.0f};
    tool->UpdateLabel(beside, down);
    EXPECT_TRUE(tool->m_Label.empty());

    // ENTER: 0.75, 0.5, 0.25 transparent, opaque, hidden.
    const std::vector<std::pair<int, float>> cycle = {{11, 0.75f}, {11, 0.5f}, {11, 0.25f}, {12, -1.0f}};
    for (const auto& [mode, transparency] : cycle) {
        tool->OnKeyDown(VK_RETURN, 1, 0);
        EXPECT_EQ(antagonist->IsVisible(), 1);
        EXPECT_EQ(antagonist->GetDisplayMode(), mode);
        if (transparency > 0)
            EXPECT_FLOAT_EQ(antagonist->m_fTransparency, transparency);
    }
    tool->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(antagonist->IsVisible(), 0);
    tool->OnKeyDown(VK_RETURN, 1, 0);

    // I toggles the help lines, ESC closes and restores the scene.
    const bool help = tool->m_bHelpShown;
    tool->OnKeyDown('I', 1, 0);
    EXPECT_NE(tool->m_bHelpShown, help);
    tool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(App().m_nOcclusionPlot, 0);
    for (CQNLObject* o : std::vector<CQNLObject*>{model, element, outside, antagonist})
        EXPECT_EQ(o->IsVisible(), 1) << o->GetName();
    EXPECT_FLOAT_EQ(antagonist->m_fTransparency, 0.3f);
    EXPECT_EQ(antagonist->GetDisplayMode(), CQNLObject::kGouraud);
    EXPECT_EQ(View().GetActiveElement(), nullptr);
}

TEST_F(AnalysisTools, OcclusionPlotWithoutAModelMeasuresTheElementsAlone)
{
    AddSheet("Clasp", "CastConst", 2, 0.5f, -0.6f, 1.0f, 1.0f);
    AddAntagonist();
    Doc().OnOcclusionPlot();
    auto* tool = OpenTool<CCastOcclusionPlotDlg>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->m_Mesh.GetNumPoints(), 9);
    EXPECT_NEAR(tool->m_Values[4], 0.4f, 1e-5f);
    tool->CloseTool();
    EXPECT_EQ(App().m_nOcclusionPlot, 0);
}

TEST_F(AnalysisTools, MaterialThicknessMeasuresTheElementsOverTheModel)
{
    CObjTriMesh* model = AddSheet("FixedModel", "Calculated", 8, 0.5f, 0.0f, 0.0f, 0.0f);
    CObjTriMesh* element = AddSheet("Clasp", "CastConst", 4, 0.5f, 0.5f, 1.0f, 1.0f);
    // Farther than 5 mm from the model: 5.0, green.
    AddSheet("Far", "CastConst", 1, 1.0f, 7.0f, 1.0f, 1.0f);
    Doc().OnMaterialThickness();
    auto* tool = OpenTool<CAnaMatThicknessDlg>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(App().m_nMaterialThickness, 1);
    ASSERT_EQ(tool->m_Mesh.GetNumPoints(), 25 + 4);
    EXPECT_NEAR(tool->m_Values[0], 0.5f, 1e-5f);
    EXPECT_EQ(tool->m_Values[26], 5.0f);
    EXPECT_NEAR(tool->GetColours()[0], 0.75f, 1e-5f);
    EXPECT_EQ(tool->GetColours()[1], 1.0f);
    EXPECT_EQ(element->IsVisible(), 0);
    EXPECT_EQ(model->IsVisible(), 1) << "the reference stays visible";
    const float above[3] = {1.5f, 1.5f, 20.0f}, down[3] = {0, 0, -1};
    tool->UpdateLabel(above, down);
    EXPECT_EQ(tool->m_Label, "5.000");
    tool->CloseTool();
    EXPECT_EQ(App().m_nMaterialThickness, 0);
    EXPECT_EQ(element->IsVisible(), 1);
}

TEST_F(AnalysisTools, MaterialThicknessWithoutAModelSaysSo)
{
    AddSheet("Clasp", "CastConst", 2, 0.5f, 0.5f, 1.0f, 1.0f);
    Doc().OnMaterialThickness();
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_EQ(App().m_nMaterialThickness, 0);
    ASSERT_FALSE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(HeadlessUI().m_Messages.back(), CAnaMatThicknessDlg::kNoModel);
}

namespace {

// The OpenGL state that an object's drawing inherits: both sides' materials, the colour
// material and its faces, the light model, the enables of lighting, depth, blending and
// culling, the line width and point size.
std::vector<float> InheritedGLState()
{
    std::vector<float> out;
    for (const GLenum face : {GL_FRONT, GL_BACK})
        for (const GLenum part : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION}) {
            float v[4];
            glGetMaterialfv(face, part, v);
            out.insert(out.end(), v, v + 4);
        }
    for (const GLenum cap : {GL_COLOR_MATERIAL, GL_LIGHTING, GL_LIGHT0, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE,
                             GL_LINE_STIPPLE, GL_TEXTURE_2D})
        out.push_back(glIsEnabled(cap));
    for (const GLenum value : {GL_COLOR_MATERIAL_FACE, GL_COLOR_MATERIAL_PARAMETER, GL_LIGHT_MODEL_TWO_SIDE,
                               GL_DEPTH_FUNC, GL_LINE_WIDTH, GL_POINT_SIZE}) {
        float v = 0;
        glGetFloatv(value, &v);
        out.push_back(v);
    }
    return out;
}

} // namespace

// Material Thickness and Occlusion Plot draw their coloured mesh lit with the colour material
// on front and back; once closed (ESC, the document's close) the model is drawn in its own grey
// again and every object's drawing inherits the state it had before the tool opened.
TEST_F(AnalysisTools, ClosingATool_LeavesTheModelsColourAndTheDrawingStateAsBefore)
{
    QNL_REQUIRE_VIEW_GL();
    CObjTriMesh* model = AddSheet("FixedModel", "Calculated", 8, 0.5f, 0.0f, 0.0f, 0.0f);
    model->SetColor(0x999999);
    model->SetDisplayMode(CQNLObject::kGouraud);
    CObjTriMesh* element = AddSheet("Clasp", "CastConst", 4, 0.5f, 0.5f, 1.0f, 1.0f);
    element->SetDisplayMode(CQNLObject::kGouraud);
    AddAntagonist()->SetVisible(0);
    struct Case {
        const char* name;
        void (CQNLDoc::*open)();
        bool closeByEsc;
    };
    const Case cases[] = {{"Material Thickness", &CQNLDoc::OnMaterialThickness, true},
                          {"Material Thickness", &CQNLDoc::OnMaterialThickness, false},
                          {"Occlusion Plot", &CQNLDoc::OnOcclusionPlot, true},
                          {"Occlusion Plot", &CQNLDoc::OnOcclusionPlot, false}};
    Fit();
    Paint();
    int px = 0, py = 0;
    View().MakeCurrent();
    View().m_OpenGLFunc.Project(0.3f, 0.3f, 0.0f, px, py);
    const std::vector<int> grey = Host().Pixel(px, py);
    ASSERT_GT(grey[0], 40) << "the model is drawn lit at the pixel";
    ASSERT_EQ(grey[0], grey[1]);
    View().MakeCurrent();
    const std::vector<float> state = InheritedGLState();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.closeByEsc ? ", ESC" : ", closed"));
        (Doc().*c.open)();
        ASSERT_NE(View().GetActiveElement(), nullptr);
        Paint();
        Paint();
        if (c.closeByEsc)
            View().GetActiveElement()->OnKeyDown(VK_ESCAPE, 1, 0);
        else
            View().GetActiveElement()->CloseTool();
        ASSERT_EQ(View().GetActiveElement(), nullptr);
        Paint();
        EXPECT_EQ(Host().Pixel(px, py), grey) << "the model's own grey";
        View().MakeCurrent();
        EXPECT_EQ(InheritedGLState(), state);
        EXPECT_EQ(model->IsVisible(), 1);
        EXPECT_EQ(element->IsVisible(), 1);
    }
}
