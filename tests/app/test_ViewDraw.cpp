// View drawing rendered off-screen: the palette, the order and filters of the passes, the
// reduced pass and its full-quality redraw, the cached frame, labels, highlights, picture mode,
// the title, Snap Screen and printing.
#include "tests/app/ViewTestSupport.h"

#include "app/view/COpenGLFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/TriMeshFixtures.h"

#include <cmath>

namespace {

// Index of the first log entry equal to text, or -1.
int Position(const std::string& text)
{
    const auto& log = ViewLog();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == text)
            return static_cast<int>(i);
    return -1;
}

// Log entries of recorded objects read name:mode,label, and the whole entry has to match.
// "Quad:1,0" is therefore not found when the object was only drawn as "Quad:2,0" or "Quad:1,1".
bool Logged(const std::string& text)
{
    return Position(text) >= 0;
}

using ViewDraw = ViewFixture;

} // namespace

// Colours are 0x00BBGGRR, so 0x0000FF at index 0 is red. The palette repeats after sixteen
// entries: 16 gives red again and 17 gives blue. The C++ remainder keeps the sign of the index, so
// -3 % 16 is -3 and -17 % 16 is -1, and both give white, while -16 leaves 0 and gives red.
TEST(ViewPalette, IndexGivesTheSixteenColoursWithNegativeRemaindersWhite)
{
    const struct {
        int index, colour;
    } cases[] = {{0, 0x0000FF}, {1, 0xFF0000}, {2, 0x00FF00}, {3, 0x00FFFF},  {4, 0xFFC0FF},   {5, 0xFF8080},
                 {6, 0x0080FF}, {7, 0x008000}, {8, 0x000080}, {9, 0x80FF80},  {10, 0x800000},  {11, 0x800080},
                 {12, 0xFFFF00}, {13, 0x8000FF}, {14, 0x808080}, {15, 0xFFFFFF}, {16, 0x0000FF}, {17, 0xFF0000},
                 {-3, 0xFFFFFF}, {-16, 0x0000FF}, {-17, 0xFFFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(CQNLView::ColorFromIndex(c.index), c.colour) << c.index;
}

TEST_F(ViewDraw, ShadedObjectsComeFirstUnlessHiddenLineThenTheElementOverlayBeforeLabelsAndHighlights)
{
    QNL_REQUIRE_VIEW_GL();
    AddQuad("Lines", 0, 1, 0, 1, CQNLObject::kWireframe);
    CRecordingObject* shaded = AddQuad("Shaded", 1, 2, 0, 1, CQNLObject::kGouraud);
    // Transparent, but of type kSphere: its own Draw is called in the ordinary pass, after the
    // shaded quad and before the wireframe one, although it was added last.
    AddQuad("Glass", 2, 3, 0, 1, CQNLObject::kTransparent)->SetType(CQNLObject::kSphere);
    CRecordingElement tool;
    View().SetActiveElement(&tool);
    View().SetLabelsOn(1);
    // The id 999 belongs to none of the three quads. The expected log ends with a single mode 7
    // entry, so an unknown id in the list is passed over without a draw call.
    View().SetHighlightList({static_cast<unsigned>(shaded->GetId()), 999});
    Fit();

    // With hidden line off, the scene pass is sorted by display mode: Shaded, Glass, Lines. The
    // label pass (second number 1) keeps the order in which the quads were added: Lines, Shaded,
    // Glass. The element is called twice, with DrawOverlay before the labels and DrawInScene after
    // them.
    App().m_nHiddenLine = 0;
    Paint();
    EXPECT_EQ(ViewLog(), (std::vector<std::string>{"Shaded:1,0", "Glass:1,0", "Lines:1,0", "E:DrawOverlay",
                                                   "Lines:1,1", "Shaded:1,1", "Glass:1,1", "E:DrawInScene",
                                                   "Shaded:7,0"}));
    // With hidden line on, the wireframe quad is drawn ahead of the shaded one.
    App().m_nHiddenLine = 1;
    Paint();
    EXPECT_LT(Position("Lines:1,0"), Position("Shaded:1,0"));
}

// Each of the first three quads is kept out by a different setting: the view's hidden id, the
// visible flag and the edit lock. All four cover the same square, so position cannot explain a
// missing entry. The hidden quad has no mode 1 entry, neither scene nor label, yet still gets its
// mode 7 highlight, so the highlight pass does not apply the hidden id.
TEST_F(ViewDraw, HiddenInvisibleAndLockedObjectsAreLeftOutButTheHiddenOneCanBeHighlighted)
{
    QNL_REQUIRE_VIEW_GL();
    CRecordingObject* hidden = AddQuad("Hidden", 0, 1, 0, 1);
    AddQuad("Invisible", 0, 1, 0, 1)->SetVisible(0);
    AddQuad("Locked", 0, 1, 0, 1)->m_nEditLock = 1;
    AddQuad("Shown", 0, 1, 0, 1);
    Fit();
    View().SetHiddenObjectId(hidden->GetId());
    View().SetLabelsOn(1);
    View().SetHighlightList({static_cast<unsigned>(hidden->GetId())});
    Paint();
    EXPECT_EQ(ViewLog(), (std::vector<std::string>{"Shown:1,0", "Shown:1,1", "Hidden:7,0"}));
}

TEST_F(ViewDraw, ObjectColoursPaletteAndWhiteBecomesBlackOnTheInverseBackground)
{
    QNL_REQUIRE_VIEW_GL();
    App().m_nHiddenLine = 0;
    // Left half: a white wireframe-mode object; right half: a shaded object in palette colour 2.
    CRecordingObject* white = AddQuad("White", -1, 0, -1, 1, CQNLObject::kWireframe);
    white->SetColor(0xFFFFFF);
    CRecordingObject* green = AddQuad("Green", 0, 1, -1, 1, CQNLObject::kGouraud);
    // The direct colour is red, while colour mode 1 takes the palette entry instead. Index 2 is
    // green, so a red pixel would mean that the object's direct colour was used.
    green->SetColor(0x0000FF);
    green->m_nColorMode = 1;
    green->SetColorIndex(2);
    Fit();
    Paint();
    // Pixel values are red, green, blue. Column 20 lies left of the centre column 32 and so on the
    // white quad; column 44 lies right of it, on the green one. The white quad comes out black
    // here because the inverse background is on.
    EXPECT_EQ(Host().Pixel(20, 32), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Host().Pixel(44, 32), (std::vector<int>{0, 255, 0}));
    // Without "Inverse" the white object stays white; a shaded white object is never darkened.
    App().m_nInverse = 0;
    Paint();
    EXPECT_EQ(Host().Pixel(20, 32), (std::vector<int>{255, 255, 255}));
}

TEST_F(ViewDraw, WheelDrawsTheReducedPassAndOneFullRedrawFollowsAfterTheLastNotch)
{
    QNL_REQUIRE_VIEW_GL();
    AddQuad("Scan", 0, 1, 0, 1);
    Fit();
    App().m_nReduce = 1;
    // Each notch draws one reduced frame, logged as mode 2, and starts the redraw timer again. Two
    // notches give two starts but one pending timer, so the 500 ms run from the last notch and the
    // full-quality frame is drawn once for the whole series.
    View().OnMouseWheel(0, 120, 0, 0);
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(LogEntriesStartingWith("Scan"), (std::vector<std::string>{"Scan:2,0", "Scan:2,0"}));
    EXPECT_EQ(Host().m_Timers, (std::map<int, int>{{CQNLView::kRedrawTimer, 500}}));
    EXPECT_EQ(Host().m_nTimerStarts, 2);
    ViewLog().clear();
    // Fire delivers the tick directly, so the test never waits the 500 ms. The handler has to kill
    // the timer as well as redraw, which is why the map of timers is empty afterwards.
    Host().Fire(CQNLView::kRedrawTimer);
    Host().Fire(CQNLView::kRedrawTimer); // a late tick after the kill does nothing
    EXPECT_EQ(LogEntriesStartingWith("Scan"), (std::vector<std::string>{"Scan:1,0"}));
    EXPECT_TRUE(Host().m_Timers.empty());

    // Without "Reduce" the wheel draws at full quality and starts no timer.
    App().m_nReduce = 0;
    ViewLog().clear();
    View().OnMouseWheel(0, -120, 0, 0);
    EXPECT_EQ(LogEntriesStartingWith("Scan"), (std::vector<std::string>{"Scan:1,0"}));
    EXPECT_TRUE(Host().m_Timers.empty());
}

// The first move with the button down only takes the capture and sets the anchor; the second one
// turns the camera and draws. That is why two moves leave a single mode 2 entry. The release gives
// back the capture, and its first drawing of the object is at full quality.
TEST_F(ViewDraw, CameraDragDrawsReducedAndTheReleaseRedrawsFull)
{
    QNL_REQUIRE_VIEW_GL();
    AddQuad("Scan", 0, 1, 0, 1);
    Fit();
    App().m_nReduce = 1;
    View().OnMouseMove(10, 10, MK_LBUTTON); // takes the capture
    View().OnMouseMove(20, 12, MK_LBUTTON);
    EXPECT_TRUE(Host().m_bCaptured);
    EXPECT_EQ(LogEntriesStartingWith("Scan"), (std::vector<std::string>{"Scan:2,0"}));
    ViewLog().clear();
    View().OnLButtonUp(20, 12, 0);
    EXPECT_FALSE(Host().m_bCaptured);
    EXPECT_EQ(LogEntriesStartingWith("Scan").front(), "Scan:1,0");
    // In mouse mode Nothing the view never draws reduced.
    View().SetMouseMode(CQNLView::kModeNothing);
    View().OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(LogEntriesStartingWith("Scan").back(), "Scan:1,0");
}

TEST_F(ViewDraw, CachedFrameReplacesTheSceneUntilAResizeRendersAndCachesTheNewSize)
{
    QNL_REQUIRE_VIEW_GL();
    App().m_nHiddenLine = 0;
    CRecordingObject* quad = AddQuad("Quad", -1, 1, -1, 1, CQNLObject::kWireframe);
    quad->SetColor(0x0000FF);
    CRecordingElement tool;
    View().SetActiveElement(&tool);
    Fit();
    Paint();
    // The cache is taken from the frame just painted, so the paint has to come first. It holds
    // pixels, not objects, and later changes to the document do not show in it.
    View().CacheFrame();
    ASSERT_TRUE(View().HasCachedFrame());
    // The object turns blue but the cached frame keeps showing it red; only the overlay runs.
    quad->SetColor(0xFF0000);
    Paint();
    EXPECT_EQ(ViewLog(), (std::vector<std::string>{"E:DrawOverlay"}));
    // Still red although the quad is now blue: the scene came from the cache. The log confirms it,
    // since the quad was not drawn and only the element's overlay was called on top of the stored
    // frame.
    EXPECT_EQ(Host().Pixel(32, 32), (std::vector<int>{255, 0, 0}));

    // After a resize the stored frame is not used again: the next paint draws the quad in its
    // current blue. That paint also stores the new frame, so caching stays on until
    // DropCachedFrame is called.
    View().OnResize(64, 64);
    Paint();
    EXPECT_TRUE(Logged("Quad:1,0"));
    EXPECT_TRUE(View().HasCachedFrame());
    EXPECT_EQ(Host().Pixel(32, 32), (std::vector<int>{0, 0, 255}));
    View().DropCachedFrame();
    EXPECT_FALSE(View().HasCachedFrame());
}

// Blending depends on order, so the sheets have to be drawn from back to front. The nearer blue
// sheet is added first on purpose: drawn in document order, red would be blended last and would
// dominate the pixel.
TEST_F(ViewDraw, TransparentMeshesAreBlendedBackToFrontUnlessHiddenInThisView)
{
    QNL_REQUIRE_VIEW_GL();
    auto sheet = [&](float z, int colour) {
        auto* mesh = new CObjTriMesh;
        MakeSheet(*mesh, 2, 2, 1.0f, z, -1, -1);
        mesh->SetColor(colour);
        mesh->SetDisplayMode(CQNLObject::kTransparent);
        Doc().AddObject(nullptr, mesh, 0);
        return mesh;
    };
    sheet(0.5f, 0xFF0000);                    // blue, nearer to the viewer, added first
    CObjTriMesh* back = sheet(0, 0x0000FF);   // red behind it
    Fit();
    Paint();
    std::vector<int> both = Host().Pixel(32, 32);
    EXPECT_GT(both[2], both[0]) << "the nearer blue sheet is blended last";
    // Red below 255 shows that the blue sheet took away part of what lies behind it.
    EXPECT_LT(both[0], 255);
    View().SetHiddenObjectId(back->GetId());
    Paint();
    const std::vector<int> front = Host().Pixel(32, 32);
    // One blue sheet over a neutral background changes red and green by the same amount, so the
    // two stay equal. Any contribution from the red sheet would lift red above green.
    EXPECT_EQ(front[0], front[1]) << "no red without the hidden sheet";
    EXPECT_GT(front[2], front[0]);
}

TEST_F(ViewDraw, NestedPaintIsIgnored)
{
    QNL_REQUIRE_VIEW_GL();
    struct Repainting : CRecordingObject {
        using CRecordingObject::CRecordingObject;
        // Draw paints the same view again from inside its own paint. Without a guard in OnDraw,
        // the two would call each other without end. The single log entry shows that the inner
        // call returned before it drew any object.
        void Draw(int mode, int label) override
        {
            CRecordingObject::Draw(mode, label);
            m_pViewToPaint->OnDraw();
        }
        CQNLView* m_pViewToPaint = nullptr;
    };
    auto* o = new Repainting("Again", 0, 1, 0, 1);
    // Set before the first paint, because Draw uses the pointer without checking it for null.
    o->m_pViewToPaint = &View();
    Doc().AddObject(nullptr, o, 0);
    Paint();
    EXPECT_EQ(LogEntriesStartingWith("Again"), (std::vector<std::string>{"Again:1,0"}));
}

TEST_F(ViewDraw, PictureModeDrawsThePictureInsteadOfTheSceneAndRestoresTheCamera)
{
    QNL_REQUIRE_VIEW_GL();
    AddQuad("Scan", 0, 1, 0, 1);
    CRecordingElement tool;
    View().SetActiveElement(&tool);
    Fit();
    // An isometric camera is told apart from the default one by its direction: its x component is
    // 0.5, where the top view has 0. The check after leaving picture mode therefore fails if the
    // camera is merely reset.
    View().m_OpenGLFunc.SetIsometricView();
    const float zoom = View().m_OpenGLFunc.GetZoom();
    // The host reports these keys as held down, and OnKeyDown then delivers the last key of the
    // combination. X, Q and B switch to picture mode 2; X and R switch back to 0.
    Host().m_KeysDown = {'X', 'Q', 'B'};
    View().OnKeyDown('B', 1, 0);
    EXPECT_EQ(View().GetPictureMode(), 2);
    Paint();
    // Neither the quad nor the active element leaves an entry, so the overlay calls are skipped
    // along with the scene.
    EXPECT_TRUE(ViewLog().empty());
    // The picture fills the middle of the view with its checkerboard (not the background).
    EXPECT_NE(Host().Pixel(32, 32), (std::vector<int>{255, 255, 255}));

    Host().m_KeysDown = {'X', 'R'};
    View().OnKeyDown('R', 1, 0);
    EXPECT_EQ(View().GetPictureMode(), 0);
    float view[3];
    View().m_OpenGLFunc.GetViewDirection(view);
    EXPECT_FLOAT_EQ(view[0], 0.5f);
    EXPECT_FLOAT_EQ(View().m_OpenGLFunc.GetZoom(), zoom);
    Paint();
    EXPECT_TRUE(Logged("Scan:1,0"));
}

TEST_F(ViewDraw, MarkersAndDebugObjectsAreDrawnAndClearedWithControlRightClick)
{
    QNL_REQUIRE_VIEW_GL();
    App().m_nDefaultPtSize = 0;
    Fit();
    const float p[3] = {0, 0, 0};
    // The last argument is a palette index: 2 is green. The point lies at the origin, which the
    // fitted view shows at its centre, pixel (32, 32).
    View().AddMarkerPoint(p, 9, 2);
    Paint();
    EXPECT_EQ(Host().Pixel(32, 32), (std::vector<int>{0, 255, 0}));
    View().DrawOrigin();
    ASSERT_NE(View().GetMarkerLines(), nullptr);
    // Three axes with two end points each make six points. Index 3 is therefore the far end of the
    // second axis, the y axis, at 0.2 of the scene size, and the state field of index 2 carries
    // that axis's green.
    EXPECT_EQ(View().GetMarkerLines()->m_Points.size(), 6u);
    EXPECT_FLOAT_EQ(View().GetMarkerLines()->m_Points[3].y, 0.2f * View().m_OpenGLFunc.GetSceneSize());
    EXPECT_EQ(View().GetMarkerLines()->m_Points[2].state, 0x00FF00);

    View().m_TemporaryObjects.push_back(new CRecordingObject("Temp", 0, 1, 0, 1));
    Paint();
    // A temporary object is drawn twice within one paint, first in mode 1 and then in mode 2,
    // although no wheel or drag is under way.
    EXPECT_EQ(LogEntriesStartingWith("Temp"), (std::vector<std::string>{"Temp:1,0", "Temp:2,0"}));

    // With clearing switched off, Ctrl and a right click leave the marker in place. Switched on,
    // the same click empties both the marker points and the temporary objects.
    View().EnableMarkerClearing(false);
    View().OnRButtonUp(5, 5, MK_CONTROL);
    EXPECT_EQ(View().GetMarkerPoints()->m_Points.size(), 1u);
    View().EnableMarkerClearing(true);
    View().OnRButtonUp(5, 5, MK_CONTROL);
    EXPECT_TRUE(View().GetMarkerPoints()->m_Points.empty());
    EXPECT_TRUE(View().m_TemporaryObjects.empty());
    Paint();
    EXPECT_EQ(Host().Pixel(32, 32), (std::vector<int>{255, 255, 255}));
}

TEST_F(ViewDraw, MarkerCirclesAndDebugCopiesOfCloudsTakeThePaletteColour)
{
    QNL_REQUIRE_VIEW_GL();
    Fit(); // the box -10..10: 20 / sqrt(3) world units across half the view
    const float centre[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    View().AddMarkerCircle(centre, normal, 5, 1);
    Paint();
    // Half the view, 32 pixels, spans 10 * sqrt(3) = 17.32 world units. Radius 5 gives 5 / 17.32 *
    // 32 = 9.24, and adding 0.5 before the cut to int leaves 9. The loop looks at columns 39 to
    // 43, two on either side of the expected 41, so rasterisation may shift the line slightly.
    const int r = static_cast<int>(5 / (10 * std::sqrt(3.0f)) * 32 + 0.5f);
    bool blue = false;
    for (int x = 30 + r; x <= 34 + r; ++x)
        blue = blue || Host().Pixel(x, 32) == std::vector<int>{0, 0, 255};
    EXPECT_TRUE(blue);

    CObjPointCloud cloud(0, false);
    CQNLPoint a(1, 2, 3), b(4, 5, 6);
    cloud.AddPointRef(&a);
    cloud.AddPointRef(&b);
    cloud.SetPointSize(3);
    cloud.SetColor(0x123456);
    // A size or colour of -1 takes the cloud's own value, here 3 and 0x123456. Other values
    // replace it: size 7, and palette index 12, which is 0xFFFF00.
    View().AddDebugPointsOfCloud(&cloud, -1, -1);
    View().AddDebugPointsOfCloud(&cloud, 7, 12);
    ASSERT_EQ(View().GetDebugObjects().size(), 2u);
    // The debug copy is of another class than its source, CObjPtCloud instead of CObjPointCloud.
    // The cast gives null for any other type, so the assertion below has to come before the
    // pointers are used.
    const auto* own = dynamic_cast<const CObjPtCloud*>(View().GetDebugObjects()[0]);
    const auto* palette = dynamic_cast<const CObjPtCloud*>(View().GetDebugObjects()[1]);
    ASSERT_TRUE(own && palette);
    EXPECT_EQ(own->GetNumPoints(), 2);
    EXPECT_EQ(own->m_Points[1].z, 6);
    EXPECT_EQ(own->GetPointSize(), 3);
    EXPECT_EQ(own->GetColor(), 0x123456);
    EXPECT_EQ(own->GetDisplayMode(), CQNLObject::kPoints);
    EXPECT_EQ(palette->GetPointSize(), 7);
    EXPECT_EQ(palette->GetColor(), 0xFFFF00);
    View().ClearDebugObjects();
    EXPECT_TRUE(View().GetDebugObjects().empty());
}

// With patient and job id not yet filled in, the title starts with "Untitled". Leading blanks of
// the patient field are dropped, and the job id follows in square brackets. Nothing is drawn, so
// this test does not require GL.
TEST_F(ViewDraw, TitleShowsPatientAndJobId)
{
    EXPECT_EQ(View().MakeTitle(), "Untitled - Merovan CAD");
    Doc().m_Order.m_Patient = "  Doe, Jane";
    Doc().m_Order.m_JobId = "A-17";
    EXPECT_EQ(View().MakeTitle(), "Doe, Jane [A-17] - Merovan CAD");
}

// The width is odd on purpose: 301 pixels of 3 bytes make 903 bytes, so each row needs one padding
// byte to reach 904. The whole image is 904 * 200 = 180800 bytes.
class SnapScreen : public ViewFixture {
protected:
    int Width() const override { return 301; }
    int Height() const override { return 200; }
};

TEST_F(SnapScreen, GivesABottomUpBgrImageWithRowsPaddedToFourBytes)
{
    QNL_REQUIRE_VIEW_GL();
    App().m_nHiddenLine = 0;
    // A red band across the top quarter of the view.
    Fit();
    const COpenGLFunc& cam = View().m_OpenGLFunc;
    float a[3], b[3];
    // Window rows count down from the top, so (0, 0) is the top left corner and (300, 50) lies a
    // quarter of the way down. The band is widened by one unit at the left, right and top, which
    // leaves no background along those edges. It is added after Fit, so the camera these points
    // came from still applies.
    cam.UnProject(0, 0, 0.1, a[0], a[1], a[2]);
    cam.UnProject(300, 50, 0.1, b[0], b[1], b[2]);
    AddQuad("Band", a[0] - 1, b[0] + 1, b[1], a[1] + 1, CQNLObject::kWireframe)->SetColor(0x0000FF);
    View().OnCommand(33158);
    ASSERT_EQ(Host().m_Clipboard.size(), 1u);
    const CQNLViewImage& image = Host().m_Clipboard[0];
    EXPECT_EQ(image.width, 301);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.rowBytes, 904);
    EXPECT_EQ(image.pixels.size(), 180800u);
    // Row 0 is the bottom of the view, and the bytes of a pixel are blue, green, red. Red
    // therefore reads {0, 0, 255}, the reverse of the order that Host().Pixel gives.
    auto bgr = [&](int row, int x) {
        const uint8_t* p = &image.pixels[static_cast<size_t>(row) * image.rowBytes + 3 * x];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(bgr(199, 150), (std::vector<int>{0, 0, 255})); // top row: red, stored last
    EXPECT_EQ(bgr(0, 150), (std::vector<int>{255, 255, 255}));
    // The padding bytes stay zero.
    EXPECT_EQ(image.pixels[903], 0);
}

TEST_F(ViewDraw, PrintingRendersOnWhiteWhileTheScreenKeepsItsBackground)
{
    QNL_REQUIRE_VIEW_GL();
    // The settings differ from what the printed page shows: on screen there is a gradient with a
    // white object, on paper a white background with the same object in black.
    App().m_nInverse = 0;
    App().m_nModern = 1;
    CRecordingObject* white = AddQuad("White", -1, 0, -1, 1, CQNLObject::kWireframe);
    white->SetColor(0xFFFFFF);
    Fit();
    int inX, outX, y;
    // The quad spans x from -1 to 0, so -0.5 projects onto it and 0.4 falls on the background
    // beside it.
    View().m_OpenGLFunc.Project(-0.5f, 0, 0, inX, y);
    View().m_OpenGLFunc.Project(0.4f, 0, 0, outX, y);
    View().OnCommand(57609);
    ASSERT_EQ(Host().m_Printed.size(), 1u);
    const CQNLViewImage& image = Host().m_Printed[0];
    auto bgr = [&](int row, int x) {
        const uint8_t* p = &image.pixels[static_cast<size_t>(row) * image.rowBytes + 3 * x];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The projected y counts from the top while the image is stored from the bottom, so in a view
    // 64 pixels high row y is found at 63 - y.
    EXPECT_EQ(bgr(63 - y, outX), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(bgr(63 - y, inX), (std::vector<int>{0, 0, 0}));
    // The inverse setting belongs to the application and not to the print job, so it must read the
    // same after printing as before.
    EXPECT_EQ(App().m_nInverse, 0);
    // The screen (repainted after printing) shows the gradient behind a white object.
    EXPECT_NE(Host().Pixel(outX, y), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Host().Pixel(inX, y), (std::vector<int>{255, 255, 255}));

    // Print, print without dialog: the same image, each in its own mode.
    const std::vector<uint8_t> previewPixels = image.pixels; // image goes with the next print
    View().OnCommand(57607);
    View().OnCommand(57608);
    ASSERT_EQ(Host().m_PrintModes.size(), 3u);
    EXPECT_EQ(Host().m_PrintModes[0], CQNLPrintMode::kPreview);
    EXPECT_EQ(Host().m_PrintModes[1], CQNLPrintMode::kDialog);
    EXPECT_EQ(Host().m_PrintModes[2], CQNLPrintMode::kDirect);
    EXPECT_EQ(Host().m_Printed[2].pixels, previewPixels);
}

// A paint draws into the whole view whatever viewport drawing before it left in the context
// (a window repainted while a message box is open): never magnified and shifted.
TEST_F(ViewDraw, APaintSetsItsOwnViewport)
{
    QNL_REQUIRE_VIEW_GL();
    CRecordingObject* quad = AddQuad("Quad", -1, 0, -1, 0, CQNLObject::kWireframe);
    quad->SetColor(0x0000FF);
    // Two patches of different size and colour in opposite corners make the picture asymmetric, so
    // a shift or a change of scale alters the samples.
    AddQuad("Corner", 0.5f, 1, 0.5f, 1, CQNLObject::kWireframe)->SetColor(0xFF0000);
    Fit();
    Paint();
    // A grid of samples is compared instead of single pixels. Along a side of 64 pixels the
    // positions are 2, 8 and so on up to 62, eleven in all.
    std::vector<std::vector<int>> before;
    for (int y = 2; y < Height(); y += 6)
        for (int x = 2; x < Width(); x += 6)
            before.push_back(Host().Pixel(x, y));
    // glViewport acts on whichever context is current, so the view's own context has to be
    // selected first.
    View().MakeCurrent();
    // For a view of 64 by 64 this is a viewport of 128 by 128 starting at (-32, -21). A paint that
    // took it over would show the scene at twice its size and displaced.
    glViewport(-Width() / 2, -Height() / 3, 2 * Width(), 2 * Height());
    Paint();
    std::vector<std::vector<int>> after;
    for (int y = 2; y < Height(); y += 6)
        for (int x = 2; x < Width(); x += 6)
            after.push_back(Host().Pixel(x, y));
    EXPECT_EQ(after, before);
}
