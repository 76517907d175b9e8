// The interaction element: ray picks and selection-mode picks in an off-screen view, the select
// hit records, the nearest vertex rule, help text and hint banner, and how a tool ends.
#include "tests/app/ViewTestSupport.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

using ElementPick = ViewFixture;

// A 4 x 4 sheet of unit squares at z = 0 from (0, 0) and a fit of the view to it.
CObjTriMesh* AddSheet(CQNLDoc& doc)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 4, 4);
    doc.AddObject(nullptr, mesh, 0);
    return mesh;
}

// The window pixel of a world point in the view.
std::pair<int, int> PixelOf(CQNLView& view, float x, float y, float z)
{
    int wx, wy;
    view.MakeCurrent();
    view.m_OpenGLFunc.Project(x, y, z, wx, wy);
    return {wx, wy};
}

} // namespace

TEST_F(ElementPick, RayPickTakesTheNearestHitAndKeepsTheEarlierObjectOnTies)
{
    QNL_REQUIRE_VIEW_GL();
    CRecordingObject* a = AddQuad("A", -1, 1, -1, 1);
    CRecordingObject* b = AddQuad("B", -1, 1, -1, 1);
    CRecordingObject* c = AddQuad("C", 5, 6, 5, 6); // off the cursor's ray
    Fit();
    CQNLInteractionElement tool;
    tool.SetObjects({a, b, c});
    a->m_fPickResult = b->m_fPickResult = 2.0f;
    c->m_fPickResult = 0.5f;
    const auto [x, y] = PixelOf(View(), 0, 0, 0);
    int index = -7, code = -7;
    float hit[3] = {9, 9, 9};
    EXPECT_EQ(tool.PickUnderCursor(x, y, index, code, hit), a);
    b->m_fPickResult = 1.5f;
    EXPECT_EQ(tool.PickUnderCursor(x, y, index, code, hit), b);
    // Nothing under the cursor: null and the outputs untouched.
    index = code = -7;
    hit[0] = 9;
    const auto [fx, fy] = PixelOf(View(), 3, 3, 0);
    EXPECT_EQ(tool.PickUnderCursor(fx, fy, index, code, hit), nullptr);
    EXPECT_EQ(index, -7);
    EXPECT_EQ(hit[0], 9);
}

TEST_F(ElementPick, SelectionPickFindsTheTriangleUnderTheCursorWithItsNearestVertex)
{
    QNL_REQUIRE_VIEW_GL();
    CObjTriMesh* sheet = AddSheet(Doc());
    Fit();
    CQNLInteractionElement tool;
    tool.SetObjects({sheet});
    const auto [x, y] = PixelOf(View(), 1.2f, 2.3f, 0);
    int index = -1, code = -1;
    float hit[3];
    ASSERT_EQ(tool.PickInSelectMode(x, y, index, code, hit), sheet);
    EXPECT_EQ(tool.m_pPickObject, sheet);
    EXPECT_NEAR(hit[0], 1.2f, 0.1f);
    EXPECT_NEAR(hit[1], 2.3f, 0.1f);
    EXPECT_NEAR(hit[2], 0, 1e-5f);
    // The triangle contains the hit and the index is its corner nearest to the hit.
    ASSERT_GE(code, 0);
    float best = 1e9f;
    int nearest = -1;
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = sheet->m_Points[sheet->m_Triangles[code].v[k]];
        EXPECT_LE(std::fabs(p.x - hit[0]), 1.0f);
        EXPECT_LE(std::fabs(p.y - hit[1]), 1.0f);
        const float d = std::hypot(p.x - hit[0], p.y - hit[1]);
        if (d < best)
            best = d, nearest = sheet->m_Triangles[code].v[k];
    }
    EXPECT_EQ(index, nearest);
    const CQNLPt& v = sheet->m_Points[index];
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 2);
}

TEST_F(ElementPick, SelectionPickPrefersTheNearerOfCloudPointTriangleAndRayHit)
{
    QNL_REQUIRE_VIEW_GL();
    CObjTriMesh* sheet = AddSheet(Doc());
    auto* cloud = new CObjPtCloud;
    CQNLPt p;
    p.x = 3.5f, p.y = 0.5f, p.z = 1.0f; // above the sheet, nearer to the viewer
    cloud->AddPoint(p);
    p.x = 0.5f, p.y = 3.5f, p.z = -1.0f; // below the sheet
    cloud->AddPoint(p);
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    Fit();
    CQNLInteractionElement tool;
    tool.SetObjects({sheet, cloud});
    int index = -1, code = -1;
    float hit[3];
    auto [x, y] = PixelOf(View(), 3.5f, 0.5f, 1.0f);
    EXPECT_EQ(tool.PickInSelectMode(x + 3, y - 2, index, code, hit), cloud);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(hit[2], 1.0f);
    std::tie(x, y) = PixelOf(View(), 0.5f, 3.5f, -1.0f);
    EXPECT_EQ(tool.PickInSelectMode(x, y, index, code, hit), sheet);

    // A ray-picked object nearer to the eye than the triangle wins; a farther one loses.
    CRecordingObject* marker = AddQuad("Marker", 0, 4, 0, 4);
    marker->SetType(CQNLObject::kSphere);
    tool.SetObjects({sheet, marker});
    std::tie(x, y) = PixelOf(View(), 2.2f, 2.3f, 0);
    float eye[3];
    View().m_OpenGLFunc.UnProject(x, y, 0.1, eye[0], eye[1], eye[2]);
    marker->m_fPickResult = eye[2] - 0.5f;
    EXPECT_EQ(tool.PickInSelectMode(x, y, index, code, hit), marker);
    marker->m_fPickResult = eye[2] + 0.5f;
    EXPECT_EQ(tool.PickInSelectMode(x, y, index, code, hit), sheet);
}

TEST_F(ElementPick, ATriangleNearTheCursorThatTheRayMissesIsNoHit)
{
    QNL_REQUIRE_VIEW_GL();
    CObjTriMesh* sheet = AddSheet(Doc());
    AddQuad("Wide", -4, 8, -4, 8); // widens the fit so the sheet's edge lies inside the view
    Fit();
    CQNLInteractionElement tool;
    tool.SetObjects({sheet});
    const auto [x, y] = PixelOf(View(), 4, 2, 0);
    int index = -1, code = -1;
    float hit[3];
    std::vector<CQNLInteractionElement::SelectHit> hits;
    tool.PickTriangleSelect(x + 4, y, hits);
    EXPECT_FALSE(hits.empty()); // the 14 x 14 square reaches the sheet
    EXPECT_EQ(tool.PickInSelectMode(x + 4, y, index, code, hit), nullptr);
    // With a ray-picked object under the cursor, that one is the answer.
    CRecordingObject* other = AddQuad("Other", 3, 6, 1, 3);
    other->SetType(CQNLObject::kPlane);
    tool.SetObjects({sheet, other});
    EXPECT_EQ(tool.PickInSelectMode(x + 4, y, index, code, hit), other);
}

TEST(ElementSelectHits, RecordsBecomeHitsSortedByDepth)
{
    // (names, min depth, max depth, object, element) ...; a record without names is skipped.
    const unsigned buffer[] = {2, 900, 950, 0, 7, 0, 10, 20, 2, 300, 400, 1, 3, 2, 300, 310, 0, 1};
    std::vector<CQNLInteractionElement::SelectHit> hits;
    CQNLInteractionElement::CollectSelectHits(buffer, 4, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object, 1);
    EXPECT_EQ(hits[0].element, 3);
    EXPECT_EQ(hits[1].object, 0); // equal depths keep the record order
    EXPECT_EQ(hits[1].element, 1);
    EXPECT_EQ(hits[2].element, 7);
    EXPECT_FLOAT_EQ(hits[2].depth, 900.0f);
}

TEST(ElementNearestVertex, FirstWhenStrictlyNearestElseSecondElseThird)
{
    CObjTriMesh mesh;
    AddTestPoint(mesh, 0, 0, 0);
    AddTestPoint(mesh, 2, 0, 0);
    AddTestPoint(mesh, 0, 2, 0);
    AddTestTriangle(mesh, 0, 1, 2);
    CQNLInteractionElement tool;
    tool.m_pPickObject = &mesh;
    const struct {
        float p[3];
        int vertex;
    } cases[] = {{{0.1f, 0.1f, 0}, 0}, {{1.9f, 0, 0}, 1}, {{0, 1.9f, 0}, 2},
                 {{1, 0, 0}, 1},       // d0 = d1: the second
                 {{1, 1, 0}, 2},       // d1 = d2
                 {{0, 0, 0}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tool.NearestVertexOfTriangle(0, c.p), c.vertex) << c.p[0] << ", " << c.p[1];
}

class ElementHelp : public ViewFixture {
protected:
    int Height() const override { return 128; }
};

TEST_F(ElementHelp, HelpLinesRunUpwardsFromFiftyPixelsAboveTheBottom)
{
    QNL_REQUIRE_VIEW_GL();
    struct Helpful : CQNLInteractionElement {
        void DrawOverlay() override { DrawHelpText(); }
    } tool;
    View().SetActiveElement(&tool);
    Fit();
    const std::vector<int> ink = {33, 36, 48}, white = {255, 255, 255};
    View().Redraw();
    EXPECT_EQ(Host().Pixel(12, 127 - 53), white); // no lines: nothing drawn
    tool.m_HelpTexts = {"one", "two", "three"};
    View().Redraw();
    for (int bottom : {50, 65, 80})
        EXPECT_EQ(Host().Pixel(12, 127 - (bottom + 3)), ink) << bottom;
    EXPECT_EQ(Host().Pixel(12, 127 - 60), white);
    EXPECT_EQ(Host().Pixel(12, 127 - 98), white);
}

TEST_F(ElementPick, HintBannerBlendsAStripAlongTheBottomWithItsText)
{
    QNL_REQUIRE_VIEW_GL();
    struct Banner : CQNLInteractionElement {
        void DrawOverlay() override { DrawHintBanner("Hint"); }
    } tool;
    View().SetActiveElement(&tool);
    Fit();
    View().Redraw();
    const std::vector<int> strip = Host().Pixel(3, 63 - 3);
    EXPECT_NEAR(strip[0], 255, 1);
    EXPECT_NEAR(strip[1], 153, 1);
    EXPECT_NEAR(strip[2], 140, 1);
    EXPECT_EQ(Host().Pixel(3, 63 - 40), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Host().Pixel(38, 63 - 14), (std::vector<int>{33, 36, 48})); // dark text on "Inverse"
}

TEST_F(ElementPick, EndInteractionGivesTheViewsAndTheDocumentBack)
{
    QNL_REQUIRE_VIEW_GL();
    CRecordingElement tool;
    tool.m_nInteractionKind = 2;
    tool.m_bRegistered = true;
    View().SetActiveElement(&tool);
    View().SetInteractionState(CQNLView::kStateRectangle);
    View().EnableMarkerClearing(false);
    View().m_nToolCameraDrag = 1;
    Fit();
    View().CacheFrame();
    Doc().m_nToolActive = 1;
    App().SetStatusText("Draw a rectangle", 1);
    ViewLog().clear();
    tool.EndInteraction();
    EXPECT_EQ(View().GetActiveElement(), nullptr);
    EXPECT_TRUE(View().IsMarkerClearingAllowed());
    EXPECT_EQ(Doc().m_nToolActive, 0);
    EXPECT_FALSE(View().HasCachedFrame());
    EXPECT_EQ(View().m_nToolCameraDrag, 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[1], "");
    EXPECT_EQ(View().GetInteractionState(), CQNLView::kStateNone);
    EXPECT_FALSE(tool.m_bRegistered);
    // The frame let go of the element first, so leaving the state called no element.
    EXPECT_TRUE(LogEntriesStartingWith("E:StateEnd").empty());
}
