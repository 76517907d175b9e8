// The CT stack commands as the user runs them through the dispatcher: paging, inversion,
// re-sampling, subvoxeling, the 2-D contour cloud of the shown slice and the 3-D point cloud
// and mesh through dialog 380, on a sphere volume made in code.
#include "tests/app/ViewTestSupport.h"

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "commands/ct/CQNLCTTools.h"
#include "ct/CQNLCTImageStack.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/headless/CHeadlessDialogPeer.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedEsc.h"
#include "tools/ct/CBuild3DMeshNewDlg.h"

namespace {

namespace fs = std::filesystem;
using namespace ct_volume;
using Script = std::function<void(CQNLDialog&)>;

// Base of the stack tests below. It writes one sphere volume to disk, puts stacks opened from it
// into the document, and sends a menu command with the dialog answers queued beforehand, so that a
// test drives the same path as a user's click and then reads back the document, the messages and
// the undo entry.
class CTStackCommands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests in one process share the name, which works because TearDown removes the
        // folder after each of them.
        m_Dir = fs::temp_directory_path() / ("qnl_ctstackcommands_" + std::to_string(::getpid()));
        fs::create_directories(m_Dir);
        WriteBytes(m_Dir / "sphere.rek", RekBytes(MakeSphere(24, 8, 8.0f), 100, 100));
        // The mesh dialog's preset output file, out.stl, is expected in this folder, so the path
        // has to be set before a command opens the dialog.
        App().m_DataPath = m_Dir.string();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        // The folder goes last, so that the file behind the stacks still exists while the base
        // fixture is torn down.
        fs::remove_all(m_Dir);
    }
    // Opens the sphere file as the given kind of source and puts the stack into the document under
    // the name that the generated cloud is later expected to carry. A failed open is reported with
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    CQNLCTImageStack* AddStack(int kind)
    {
        auto* stack = new CQNLCTImageStack();
        EXPECT_EQ(stack->OpenVoxelFile(m_Dir / "sphere.rek", kind), 0);
        Doc().AddObject(nullptr, stack, 0);
        stack->SetName("Skull");
        return stack;
    }
    // Sends the command with the stack chosen; the scripts answer the dialogs in turn.
    void Run(int command, CQNLCTImageStack* stack, std::vector<Script> scripts = {})
    {
        // Clearing comes before the new scripts are queued, so that an answer left over from an
        // earlier run cannot meet this command's dialog and the messages read afterwards belong to
        // this command.
        HeadlessDialogs().Reset();
        HeadlessUI().m_Messages.clear();
        for (Script& s : scripts)
            HeadlessDialogs().m_ModalScript.push_back(std::move(s));
        Doc().m_Selection1 = {stack};
        Doc().m_nPendingCommand = command;
        // The dialogs open and close inside this call. That is why the scripts may capture a
        // test's locals by reference and why the test can read those locals as soon as Run
        // returns.
        Doc().ExecutePendingCommand();
    }
    // Collects the document's objects of one type in list order. The result is a vector apart from
    // the document's list, so a caller can move the objects out of the document while looping over
    // it.
    template <class T> std::vector<T*> Objects()
    {
        std::vector<T*> found;
        for (CQNLObject* o = Doc().GetObjectList().GetFirst(); o; o = o->GetNext())
            if (auto* t = dynamic_cast<T*>(o))
                found.push_back(t);
        return found;
    }
    static Script Cancel()
    {
        return [](CQNLDialog& d) { d.UserClick(IDCANCEL); };
    }

    fs::path m_Dir;
};

TEST_F(CTStackCommands, NextAndPreviousStopAtTheEnds)
{
    CQNLCTImageStack* stack = AddStack(CQNLCTImageStack::kVoxelModel);
    // GotoSlice counts from 1 while GetCurrentIndex counts from 0: slice 24 of 24 is index 23.
    // Next must therefore stay at 23 and Previous go to 22; from slice 1, index 0, Previous must
    // stay at 0.
    ASSERT_EQ(stack->GotoSlice(24), 0);
    Run(32982, stack);
    EXPECT_EQ(stack->GetCurrentIndex(), 23);
    Run(32983, stack);
    EXPECT_EQ(stack->GetCurrentIndex(), 22);
    ASSERT_EQ(stack->GotoSlice(1), 0);
    Run(32983, stack);
    EXPECT_EQ(stack->GetCurrentIndex(), 0);
}

TEST_F(CTStackCommands, SmoothImageInvertsTheShownSliceAndTwiceRestoresIt)
{
    CQNLCTImageStack* stack = AddStack(CQNLCTImageStack::kVoxelModel);
    ASSERT_EQ(stack->GotoSlice(12), 0);
    // This has to be a copy, because the command changes the shown slice and the old values are
    // needed for both comparisons.
    const std::vector<float> before = stack->GetCurrentImage(0)->m_Values;
    Run(32984, stack);
    const std::vector<float>& inverted = stack->GetCurrentImage(0)->m_Values;
    ASSERT_EQ(inverted.size(), before.size());
    // A step of 37 samples the slice. As 37 shares no factor with the width of 24, the samples
    // fall in changing columns instead of running down a few of them.
    for (size_t i = 0; i < before.size(); i += 37)
        EXPECT_FLOAT_EQ(inverted[i], 1.0f - before[i]);
    // Inverting twice computes 1 - (1 - v), which can differ from v by a rounding error in float,
    // hence the small tolerance below.
    Run(32984, stack);
    const std::vector<float>& back = stack->GetCurrentImage(0)->m_Values;
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_NEAR(back[i], before[i], 1e-6f);
}

TEST_F(CTStackCommands, ResamplingAndSubvoxelingTakeTheirDialogsValues)
{
    CQNLCTImageStack* stack = AddStack(CQNLCTImageStack::kVoxelModel);
    std::string shown;
    Run(33172, stack, {[&](CQNLDialog& d) {
            shown = d.GetDlgItemText(1010) + " " + d.GetDlgItemText(1011) + " " + d.GetDlgItemText(1012);
            d.UserSetText(1010, "12");
            d.UserSetText(1012, "6");
            d.UserClick(IDOK);
        }});
    // Field 1011 is only read and not typed into, so the middle size must stay at 24 while the
    // other two become 12 and 6.
    EXPECT_EQ(shown, "24 24 24");
    int c, r, k;
    stack->GetSize(c, r, k);
    EXPECT_EQ(std::vector<int>({c, r, k}), std::vector<int>({12, 24, 6}));

    Run(33230, stack, {[&](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "CT-Options");
            d.UserSetText(1394, "40");
            d.UserSetText(1392, "2");
            d.UserSetText(1393, "1.5");
            d.UserClick(IDOK);
        }});
    int neighbourhood = 0;
    float calibration = 0;
    stack->GetSubvoxeling(neighbourhood, calibration);
    EXPECT_EQ(neighbourhood, 2);
    EXPECT_FLOAT_EQ(calibration, 1.5f);
    // The dialog takes the level in percent and the stack holds it as a fraction: 40 typed becomes
    // 0.4.
    EXPECT_NEAR(stack->GetIsoLevel(), 0.4f, 1e-6f);
    // A neighbourhood above 100 is refused and the dialog stays open; Cancel then keeps all.
    bool refused = false;
    Run(33230, stack, {[&](CQNLDialog& d) {
            d.UserSetText(1392, "101");
            d.UserClick(IDOK);
            // The window is tested between OK and Cancel, because after Cancel a refused OK could
            // no longer be told from an accepted one.
            refused = d.IsWindow();
            d.UserClick(IDCANCEL);
        }});
    EXPECT_TRUE(refused);
    stack->GetSubvoxeling(neighbourhood, calibration);
    EXPECT_EQ(neighbourhood, 2);
}

TEST_F(CTStackCommands, ContourTracingEmitsEachCrossingOnce)
{
    // 5 x 5 images at level 0.5: one bright pixel in the middle, a bright corner pixel, a
    // saddle in the first cell and an all-bright image.
    struct Case { const char* name; std::vector<std::pair<int, int>> bright; bool allBright; int points; };
    // The expected number is that of neighbouring pixel pairs, one bright and one dark. The middle
    // pixel has 4 dark neighbours, the corner pixel 2, and the diagonal pair 2 + 4 = 6. A pair
    // inside the image borders two cells, so a tracer that emitted its point from both cells would
    // exceed these counts.
    for (const Case& c : {Case{"middle", {{2, 2}}, false, 4}, Case{"corner", {{0, 0}}, false, 2},
                          Case{"diagonal", {{0, 0}, {1, 1}}, false, 6}, Case{"all", {}, true, 0}}) {
        SCOPED_TRACE(c.name);
        CQNLCTImage image;
        ASSERT_EQ(image.Create(5, 5, c.allBright ? 1.0f : 0.0f), 0);
        for (auto [col, row] : c.bright)
            image.m_Values[size_t(col + 5 * row)] = 1.0f;
        CObjPtCloud cloud;
        // With the origin at (10, 20) and a pitch of 0.1, pixel (2, 2) lies at (10.2, 20.2). Level
        // 0.5 between grey 1 and grey 0 is crossed half a pixel away, for example at (10.25,
        // 20.2), which is the 0.05 tested below.
        CQNLCTTools::TraceSliceContour(cloud, &image, 0.5f, 10, 20, 0.1f, 0.1f, 3);
        ASSERT_EQ(cloud.GetNumPoints(), c.points);
        for (const CQNLPt& p : cloud.m_Points) {
            EXPECT_FLOAT_EQ(p.z, 3);
            // Each point lies halfway between a bright pixel and a dark one.
            bool halfway = false;
            // One matching bright pixel is enough, since in the diagonal case a point belongs to
            // one of the two. With no bright pixel listed, the all-bright image has no points and
            // this loop is not reached.
            for (auto [col, row] : c.bright) {
                const float dx = p.x - (10 + 0.1f * col), dy = p.y - (20 + 0.1f * row);
                halfway |= std::fabs(std::hypot(dx, dy) - 0.05f) < 1e-4f;
            }
            EXPECT_TRUE(halfway) << p.x << " " << p.y;
        }
    }
    // The saddle cell (a and c bright) crosses all four edges, each point once.
    CQNLCTImage saddle;
    saddle.Create(2, 2, 0.0f);
    saddle.m_Values = {1, 0, 0, 1};
    CObjPtCloud cloud;
    CQNLCTTools::TraceSliceContour(cloud, &saddle, 0.5f, 0, 0, 1, 1, 0);
    EXPECT_EQ(cloud.GetNumPoints(), 4);
}

TEST_F(CTStackCommands, TwoDPointcloudTracesTheShownSliceAndKeepsTheStacksLevel)
{
    CQNLCTImageStack* stack = AddStack(CQNLCTImageStack::kVoxelModel);
    // The stack's level differs from the 50 percent typed below, so the test can tell a level used
    // for this one cloud from a level written back to the stack.
    stack->SetIsoLevel(0.3f);
    ASSERT_EQ(stack->GotoSlice(12), 0);
    std::string shown;
    Run(32879, stack, {[&](CQNLDialog& d) {
            shown = d.GetDlgItemText(1017);
            d.UserSetText(1017, "50");
            d.UserClick(IDOK);
        }});
    // Only the leading digits are compared, which leaves the number of decimals shown in the field
    // open.
    EXPECT_EQ(shown.substr(0, 2), "30");
    std::vector<CObjPtCloud*> clouds = Objects<CObjPtCloud>();
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_GT(clouds[0]->GetNumPoints(), 20);
    EXPECT_EQ(clouds[0]->GetGroupName(), "Generated");
    EXPECT_EQ(clouds[0]->GetColor(), 255);
    EXPECT_EQ(clouds[0]->GetName(), "Skull");
    EXPECT_NEAR(stack->GetIsoLevel(), 0.3f, 1e-6f);
    EXPECT_EQ(Objects<CQNLCTImageStack>().size(), 1u) << "the stack stays";
    // The points lie on the sphere's circle in slice 11 (radius sqrt(64 - 0.25) voxels of
    // 0.1 mm) about their centroid, within a fifth of a voxel.
    float cx = 0, cy = 0;
    // The centroid stands in for the circle's centre, so the check does not depend on where the
    // volume box lies. It holds as long as the points are spread evenly around the circle.
    for (const CQNLPt& p : clouds[0]->m_Points) {
        cx += p.x / float(clouds[0]->GetNumPoints());
        cy += p.y / float(clouds[0]->GetNumPoints());
    }
    for (const CQNLPt& p : clouds[0]->m_Points)
        EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), 0.1f * std::sqrt(63.75f), 0.02f);
    std::string undo;
    Doc().OnUpdateUndo(undo);
    EXPECT_NE(undo.find("Build 2D Pointcloud"), std::string::npos) << undo;
    // An all-bright threshold: an empty cloud, still added. Cancel adds nothing.
    Run(32879, stack, {[](CQNLDialog& d) {
            d.UserSetText(1017, "-10");
            d.UserClick(IDOK);
        }});
    clouds = Objects<CObjPtCloud>();
    ASSERT_EQ(clouds.size(), 2u);
    // At -10 percent the level is -0.1, below the grey of both the sphere and its surroundings, so
    // no pair of neighbouring pixels crosses it.
    EXPECT_EQ(clouds[1]->GetNumPoints(), 0);
    Run(32879, stack, {Cancel()});
    EXPECT_EQ(Objects<CObjPtCloud>().size(), 2u);
}

TEST_F(CTStackCommands, MeshDialogPresetsExclusiveGroupsAndRefusesAnEmptyRange)
{
    CQNLCTImageStack* stack = AddStack(CQNLCTImageStack::kRawSlices);
    std::map<int, std::string> shown;
    bool stayedOpen = false, exclusive = false;
    std::string message;
    // The checks that need the open dialog run inside the script. The texts are copied into the
    // map and compared after the run, when the dialog is gone.
    Run(33227, stack, {[&](CQNLDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Build 3D Mesh");
            for (int id : {1185, 1189, 1424, 1425, 1184, 1427, 1394, 1396})
                shown[id] = d.GetDlgItemText(id);
            EXPECT_EQ(d.GetCount(1243), 24);
            EXPECT_EQ(d.GetLBText(1244, d.GetCurSel(1244)), "Image 24 of 24");
            EXPECT_FALSE(d.IsDlgItemEnabled(1424));
            EXPECT_FALSE(d.IsDlgItemEnabled(1427));
            // Both options are clicked in turn: the second must clear the first, disable its field
            // 1424 and enable its own field 1427.
            d.UserClick(1423);
            d.UserClick(1426);
            exclusive = !d.IsDlgButtonChecked(1423) && d.IsDlgButtonChecked(1426) && !d.IsDlgItemEnabled(1424) &&
                        d.IsDlgItemEnabled(1427);
            // The same entry in both lists makes a range without any thickness. OK must refuse it,
            // leave the dialog open and set the lists back to the full range, entries 0 and 23.
            d.UserSelect(1243, 5);
            d.UserSelect(1244, 5);
            d.UserClick(IDOK);
            stayedOpen = d.IsWindow();
            message = HeadlessUI().m_Messages.empty() ? "" : HeadlessUI().m_Messages.back();
            EXPECT_EQ(d.GetCurSel(1243), 0);
            EXPECT_EQ(d.GetCurSel(1244), 23);
            // A skip of 0 is refused as well.
            d.UserSetText(1396, "0");
            // The lists are back at the full range by now, so this refusal comes from the skip
            // value alone.
            d.UserClick(IDOK);
            stayedOpen = stayedOpen && d.IsWindow();
            d.UserClick(IDCANCEL);
        }});
    EXPECT_EQ(shown[1185], "1000000");
    EXPECT_EQ(shown[1189], "3000000");
    EXPECT_EQ(shown[1424].substr(0, 4), "0.05");
    EXPECT_EQ(shown[1425].substr(0, 2), "-1");
    EXPECT_EQ(shown[1184].substr(0, 4), "0.05");
    EXPECT_EQ(shown[1427], (m_Dir / "out.stl").string());
    EXPECT_EQ(shown[1394], "1");
    EXPECT_TRUE(exclusive);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(message, "Invalid Selection!");
    EXPECT_TRUE(Objects<CObjTriMesh>().empty());
}

TEST_F(CTStackCommands, ThreeDMeshOfBothSourceKindsReplacesTheStackUntilUndo)
{
    for (int kind : {CQNLCTImageStack::kRawSlices, CQNLCTImageStack::kVoxelModel}) {
        SCOPED_TRACE(kind);
        CQNLCTImageStack* stack = AddStack(kind);
        stack->SetIsoLevel(0.5f);
        Run(33227, stack, {[](CQNLDialog& d) {
                d.UserClick(IDOK);
            }});
        // The streamed text is evaluated only when the assertion fails, so front() is not called
        // on an empty list.
        ASSERT_TRUE(HeadlessUI().m_Messages.empty()) << HeadlessUI().m_Messages.front();
        std::vector<CObjTriMesh*> meshes = Objects<CObjTriMesh>();
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_EQ(meshes[0]->GetGroupName(), "Generated");
        EXPECT_EQ(meshes[0]->GetDisplayMode(), kind == CQNLCTImageStack::kVoxelModel ? 6 : 12);
        // The sphere ends inside the volume, so its surface has to close without help from the
        // volume's border; an open edge would mean a gap between slices or blocks.
        EXPECT_EQ(InspectSurface(*meshes[0]).edges.open, 0);
        EXPECT_TRUE(Objects<CQNLCTImageStack>().empty()) << "keep old data off: the stack left";
        std::string undo;
        Doc().OnUpdateUndo(undo);
        EXPECT_NE(undo.find("Build 3D Mesh"), std::string::npos) << undo;
        Doc().OnUndo();
        EXPECT_TRUE(Objects<CObjTriMesh>().empty());
        // Undo must bring the stack back as well as take the mesh away, because the command had
        // replaced one by the other.
        ASSERT_EQ(Objects<CQNLCTImageStack>().size(), 1u);
        // An empty document for the next kind.
        for (CQNLCTImageStack* s : Objects<CQNLCTImageStack>())
            Doc().MoveObjectToUndo(s);
    }
}

TEST_F(CTStackCommands, EscDuringThe3DMeshOfEachRouteLeavesTheDocumentAsItWas)
{
    // Dialog 380's routes: slice-wise plain, reduced in chunks and streamed into a file, and the
    // block meshing of the voxel model.
    struct Route { const char* name; int kind; int option; };
    const Route routes[] = {{"slices", CQNLCTImageStack::kRawSlices, 0},
                            {"reduced", CQNLCTImageStack::kRawSlices, 1423},
                            {"streamed", CQNLCTImageStack::kRawSlices, 1426},
                            {"blocks", CQNLCTImageStack::kVoxelModel, 0}};
    const fs::path streamed = m_Dir / "esc.stl";
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // One stack serves both passes of a route, so the second pass also shows that a stopped
        // run leaves the stack fit for meshing.
        CQNLCTImageStack* stack = AddStack(route.kind);
        stack->SetIsoLevel(0.5f);
        std::string undoBefore;
        // Taken after the stack was added, so that adding it is not mistaken for an undo step of
        // the stopped command.
        Doc().OnUpdateUndo(undoBefore);
        CEscOnceUI ui;
        for (bool esc : {true, false}) {
            CInstalledUI installed(ui);
            Run(33227, stack, {[&](CQNLDialog& d) {
                    if (route.option)
                        d.UserClick(route.option);
                    if (route.option == 1426)
                        d.UserSetText(1427, streamed.string());
                    // With the old data kept, the stack is still in the document after the
                    // completed pass, and the clean-up at the end of the route can move it out.
                    d.UserClick(CBuild3DMeshNewDlg::IDC_KEEP_OLD_DATA);
                    // ESC at the first progress step of the run.
                    if (esc)
                        ui.m_CancelAfterPumps = ui.m_PumpCalls + 1;
                    d.UserClick(IDOK);
                }});
            EXPECT_TRUE(ui.m_Messages.empty()) << "no message beyond the stop";
            if (!esc)
                break;
            // Without a single pump the ESC would never have been delivered, and the checks below
            // would say nothing about stopping. The counter is new for each route and this is its
            // first pass, so the pumps counted are those of this run.
            EXPECT_GT(ui.m_PumpCalls, 0) << "the run showed its progress";
            EXPECT_TRUE(Objects<CObjTriMesh>().empty()) << "no partial mesh";
            EXPECT_FALSE(fs::exists(streamed)) << "no partial file";
            std::string undo;
            Doc().OnUpdateUndo(undo);
            EXPECT_EQ(undo, undoBefore) << "no undo step";
            EXPECT_EQ(Objects<CQNLCTImageStack>().size(), 1u);
            EXPECT_EQ(stack->GetIsoLevel(), 0.5f) << "the stack's level as it was";
        }
        // The same run without ESC still gives its result.
        if (route.option == 1426) {
            EXPECT_TRUE(fs::exists(streamed));
            // The file has to go before the next route, whose ESC pass expects nothing at this
            // path even though it writes no file itself.
            fs::remove(streamed);
        } else {
            ASSERT_EQ(Objects<CObjTriMesh>().size(), 1u);
            // A mesh left here would be taken for a partial result in the next route's ESC pass.
            Doc().MoveObjectToUndo(Objects<CObjTriMesh>().front());
        }
        Doc().MoveObjectToUndo(stack);
    }
}

// The 3D Mesh command's tools, noting the triangle quality the slice-wise meshing receives.
class CQualityTools : public CQNLCTTools {
public:
    // Notes the quality and passes all arguments on unchanged, so the real meshing still runs and
    // its result can be checked too.
    int MeshStackSlices(CObjTriMesh& mesh, CQNLCTImageStack& stack, int from, int to, float level, int skipXY,
                        int skipZ, int closedXY, int closedZ, int reductionEnabled, int blockSize, float maxSideLength,
                        float quality, float tolerance, int sequentialEnabled, int bufferSize,
                        const std::string& fileName) override
    {
        m_fQualitySeen = quality;
        return CQNLCTTools::MeshStackSlices(mesh, stack, from, to, level, skipXY, skipZ, closedXY, closedZ,
                                            reductionEnabled, blockSize, maxSideLength, quality, tolerance,
                                            sequentialEnabled, bufferSize, fileName);
    }
    // Starts at a value that the test does not expect, so a run that never reaches MeshStackSlices
    // fails the comparison.
    float m_fQualitySeen = -1;
};

TEST_F(CTStackCommands, ReductionHandsTheTriangleQualityOnAsEachRouteExpects)
{
    auto reduce = [](CQNLDialog& d) {
        d.UserClick(1423);
        d.UserClick(IDOK);
    };
    // Slice-wise: the preset quality 0.05 arrives as a quarter of it.
    CQNLCTImageStack* slices = AddStack(CQNLCTImageStack::kRawSlices);
    slices->SetIsoLevel(0.5f);
    CQualityTools tools;
    // The tools object is made here and called directly, because the dispatcher would not use this
    // derived class. It therefore needs its document set by hand, and the dialog script is queued
    // without Run.
    tools.m_pDoc = &Doc();
    HeadlessDialogs().Reset();
    HeadlessDialogs().m_ModalScript.push_back(reduce);
    tools.Build3DMesh({slices});
    // A quarter of 0.05 is 0.0125.
    EXPECT_FLOAT_EQ(tools.m_fQualitySeen, 0.0125f);
    EXPECT_EQ(Objects<CObjTriMesh>().size(), 1u);

    // The voxel model file: the block mesher gets the presets and logs them; unchecked it
    // gets no reduction and logs nothing.
    for (bool reduced : {true, false}) {
        // The capture is made anew in each pass; otherwise the line logged by the reduced pass
        // would still be found in the unreduced one.
        CMonitorLogCapture log;
        CQNLCTImageStack* model = AddStack(CQNLCTImageStack::kVoxelModel);
        model->SetIsoLevel(0.5f);
        Run(33227, model, {[&](CQNLDialog& d) {
                if (reduced)
                    d.UserClick(1423);
                d.UserClick(IDOK);
            }});
        EXPECT_EQ(log.Has("reduction: len = -1.000000, qual = 0.050000, tol = 0.050000\n"), reduced) << log.Text();
        // The short prefix matches a reduction line with any values, so the unchecked pass also
        // rules out a reduction with settings other than the presets.
        EXPECT_EQ(log.Has("reduction: "), reduced);
    }
}

TEST_F(CTStackCommands, SequentialStoringWritesTheFileAndAddsNothing)
{
    CQNLCTImageStack* stack = AddStack(CQNLCTImageStack::kRawSlices);
    stack->SetIsoLevel(0.5f);
    const fs::path path = m_Dir / "seq.stl";
    Run(33227, stack, {[&](CQNLDialog& d) {
            d.UserClick(1426);
            d.UserSetText(1427, path.string());
            d.UserSetText(1189, "1000");
            d.UserClick(IDOK);
        }});
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_TRUE(Objects<CObjTriMesh>().empty());
    ASSERT_TRUE(fs::exists(path));
    // A binary STL file has an 80-byte header and a 4-byte triangle count, 84 bytes in all,
    // followed by 50 bytes per triangle. A remainder would mean a record cut short.
    EXPECT_EQ((fs::file_size(path) - 84) % 50, 0u);
    // More than 1000 triangles, the number typed into 1189, must be in the file, so the writing
    // has to go on beyond that amount: the size must exceed 84 + 50000 = 50084 bytes.
    EXPECT_GT(fs::file_size(path), 84u + 50u * 1000u);
    // A folder that does not exist: the user is told, no file appears.
    Run(33227, stack, {[&](CQNLDialog& d) {
            d.UserClick(1426);
            d.UserSetText(1427, (m_Dir / "none" / "x.stl").string());
            d.UserClick(IDOK);
        }});
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Meshing failed!"});
}

TEST_F(CTStackCommands, SkippingZMapsTheChosenSlicesOntoTheSubsampledOnes)
{
    CQNLCTImageStack* stack = AddStack(CQNLCTImageStack::kRawSlices);
    stack->SetIsoLevel(0.5f);
    // With a skip of 2, entries 10 and 21 map to 10 / 2 = 5 and 21 / 2 = 10 in whole numbers; the
    // odd upper end falls back to original slice 20. Were the entries used unmapped on the
    // subsampled slices, the cloud would start near 2 mm instead of 1 mm.
    Run(32880, stack, {[](CQNLDialog& d) {
            d.UserSelect(1243, 10);
            d.UserSelect(1244, 21);
            d.UserSetText(1396, "2");
            d.UserClick(IDOK);
        }});
    std::vector<CObjPtCloud*> clouds = Objects<CObjPtCloud>();
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds[0]->GetColor(), 255);
    ASSERT_GT(clouds[0]->GetNumPoints(), 0);
    // Subsampled slices 5 to 10 are the original slices 10 to 20 (0.2 mm apart).
    const float z0 = stack->GetVolumeBox()[4];
    float lo = 1e9f, hi = -1e9f;
    for (const CQNLPt& p : clouds[0]->m_Points) {
        lo = std::min(lo, p.z - z0);
        hi = std::max(hi, p.z - z0);
    }
    // Slice 10 lies 1.0 mm and slice 20 lies 2.0 mm above the bottom of the box. The tolerance is
    // one subsampled step of 0.2 mm plus a little for rounding.
    EXPECT_NEAR(lo, 1.0f, 0.21f);
    EXPECT_NEAR(hi, 2.0f, 0.21f);
    // The two bounds alone would accept a span of 1.79 - 1.21 = 0.58 mm; this asks for more of the
    // chosen range to be covered.
    EXPECT_GT(hi - lo, 0.7f);
}

} // namespace
