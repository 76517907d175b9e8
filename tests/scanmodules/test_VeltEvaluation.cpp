// The Velt evaluation (33190) against a CAD reference model: simulated scans of a real arch,
// moved off the model, are cut, registered back and cover the model; a mesh is evaluated the
// same way; the loading by extension, the refusals and the failed registration; the coverage
// count on a small fixture.
#include "tests/app/ViewTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "scanmodules/velt/CVeltEvaluation.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VeltScanSeries.h"
#include "tools/inspection/CComparePointSTLDlg.h"

namespace {

// Relative to the shared data folder. The tests that need the model skip themselves when it is
// absent.
const char* const kModelFile = "dental/upper_ios_100k.stl";
const char* const kRegistrationFailed = "Evaluation: the result could not be registered onto the model";

// The small turn and shift the scans are moved off the model by.
velt_series::Pose Offset()
{
    // The axis has practically unit length: 0.09 + 0.16 + 0.75 = 1. The shift is about 0.54 long,
    // well below the search distance of 1 that SetUp stores.
    const float axis[3] = {0.3f, 0.4f, 0.866f};
    const float shift[3] = {0.4f, -0.3f, 0.2f};
    return velt_series::Pose::Turned(axis, 1.5f, shift);
}

// Holds the option values an evaluation needs, runs the command on one object and looks up what it
// left in the document. The results are read from the document, the log, the messages and the
// active tool, since the command returns nothing.
class VeltEvaluation : public ViewFixture {
protected:
    // The evaluation refuses a search distance of 0, so a usable one is stored here. Tests that
    // need another cut height or distance overwrite it before Run.
    void SetUp() override
    {
        ViewFixture::SetUp();
        VeltOptions& o = App().m_VeltOptions;
        o.ZSegmentation = 13.0f;
        o.SearchDistance = 1.0f;
    }
    void TearDown() override
    {
        // A successful evaluation leaves its comparison tool open. It is closed through the base
        // class, whichever tool it is, before the view goes away.
        if (auto* tool = dynamic_cast<CInteractionDlg*>(View().GetActiveElement()))
            tool->DestroyWindow();
        ViewFixture::TearDown();
    }
    // The model file copied under a name with its extension in capitals.
    bool UseModelInCapitals()
    {
        const std::string source = SharedDataPath(kModelFile);
        // False tells the caller to skip; the option block is then left as it was.
        if (!std::filesystem::exists(source))
            return false;
        const std::filesystem::path copy = TestTempDir("velt-evaluation") / "upper_ios.STL";
        // Without overwrite_existing the copy would throw when a file from an earlier test or run
        // is still there.
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        App().m_VeltOptions.ReferenceFile = copy.string();
        return true;
    }
    // Takes the same way as a command given by the user: number, stage and selection are stored
    // first, then the pending command runs. The object may be gone from the document afterwards,
    // replaced by the result.
    void Run(CQNLObject* object)
    {
        Doc().m_nPendingCommand = 33190;
        Doc().m_nStage = 1;
        Doc().SetStageSelection({object});
        Doc().ExecutePendingCommand();
    }
    // A snapshot of the document's list in its own order; call it again after each run.
    std::vector<CQNLObject*> Objects()
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            out.push_back(o);
        return out;
    }
    std::vector<CQNLObject*> Named(const std::string& name)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o : Objects())
            if (o->GetName() == name)
                out.push_back(o);
        return out;
    }
    // The coverage the log reports, -1 when it reports none.
    static float LoggedCoverage(const std::string& log)
    {
        const size_t at = log.find("Coverage: ");
        // The 10 skips the length of "Coverage: ", and strtof stops at the first character that is
        // not part of the number. A missing report gives -1, which fails any lower bound a test
        // sets.
        return at == std::string::npos ? -1.0f : std::strtof(log.c_str() + at + 10, nullptr);
    }
    // The comparison tool opened on the result with the model as nominal object.
    void ExpectComparison(CQNLObject* model, CQNLObject* result)
    {
        // The cast also fails when no tool is open, so the assertion covers both a missing and a
        // wrong tool.
        auto* tool = dynamic_cast<CComparePointSTLDlg*>(View().GetActiveElement());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->m_nHideNominal, 1);
        EXPECT_EQ(tool->m_fMaxDistance, App().m_VeltOptions.SearchDistance);
        EXPECT_EQ(tool->m_nResolution, 4);
        EXPECT_EQ(tool->m_bDrawNominal, 0);
        // Comparing whole lists also rules out further objects: the model is the sole nominal
        // object and the result the sole compared one.
        EXPECT_EQ(tool->m_Nominal, std::vector<CQNLObject*>{model});
        EXPECT_EQ(tool->GetObjects(), std::vector<CQNLObject*>{result});
    }
};

// Scans of the arch from below (its teeth face -z), in the model's frame.
CObjPtCloud ScanFromBelow(CObjTriMesh& model)
{
    // Eight positions at -65 in steps of 45, then six at -25 in steps of 60 that start at 20,
    // which makes 14 shots. The second ring looks from other sides and fills in what the first one
    // misses.
    std::vector<std::pair<int, int>> positions;
    for (int rotation = 0; rotation < 360; rotation += 45)
        positions.emplace_back(-65, rotation);
    for (int rotation = 20; rotation < 360; rotation += 60)
        positions.emplace_back(-25, rotation);
    CObjPtCloud merged;
    for (const velt_series::Shot& shot : velt_series::ShootSeries(model, positions, 300, 225))
        for (const CQNLPt& p : shot.local.m_Points) {
            // The point is copied whole to keep its other values, then its position is replaced.
            // Each shot is in its own frame, and the pose brings it into the model's.
            CQNLPt q = p;
            shot.pose.Apply(&p.x, &q.x);
            q.nx = 0.0f, q.nz = -1.0f;
            merged.AddPoint(q);
        }
    // Done once after the last point, so the box covers all shots.
    merged.CalcBoundingBox();
    return merged;
}

} // namespace

TEST(VeltEvaluationSteps, ExtensionIsTheTextAfterTheLastDotInLowerCase)
{
    // Only the last dot counts, so "a.v2/model.Ref" gives "ref". A text without a dot is returned
    // whole, and an empty one stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"model", "model"}, {"/data/upper.STL", "stl"}, {"a.v2/model.Ref", "ref"}, {"x.tar.AST", "ast"}};
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(CVeltEvaluation::ReferenceExtension(path), extension) << path;
}

TEST_F(VeltEvaluation, CoverageCountsModelPointsFromTheCutHeightWithinOneMillimetre)
{
    App().m_VeltOptions.ZSegmentation = 5.0f;
    CObjTriMesh reference;
    // At the cut height (counted), below it (not counted), far from the cloud, just within 1 mm.
    for (const auto& p : {std::array<float, 3>{0, 0, 5}, {0, 0, 4.9f}, {10, 0, 6}, {20, 0, 6}}) {
        CQNLPt q;
        q.x = p[0], q.y = p[1], q.z = p[2];
        reference.AddPoint(q);
    }
    CObjPtCloud cloud;
    // With the cut at 5, three model points count. The first has a neighbour 0.5 away and the last
    // one 0.99 away, but the nearest to (10, 0, 6) is 1.01 away, so the coverage is 2 of 3, or
    // 66.7. The model point at 4.9 has a neighbour too, so counting it would give 3 of 4, or 75.
    for (const auto& p : {std::array<float, 3>{0.5f, 0, 5}, {0, 0, 4.0f}, {20, 0.99f, 6}, {11.01f, 0, 6}}) {
        CQNLPt q;
        q.x = p[0], q.y = p[1], q.z = p[2];
        cloud.AddPoint(q);
    }
    cloud.CalcBoundingBox();
    CVeltEvaluation evaluation;
    EXPECT_NEAR(evaluation.CalcCoverage(&reference, &cloud), 200.0f / 3.0f, 1e-3f);
    // The highest model point is at 6, so none is left to count, and the result has to be 0 and
    // not a division by zero.
    App().m_VeltOptions.ZSegmentation = 7.0f;
    EXPECT_EQ(evaluation.CalcCoverage(&reference, &cloud), 0.0f) << "no model point that high";
    CObjPtCloud empty;
    EXPECT_EQ(evaluation.CalcCoverage(&reference, &empty), 0.0f);
}

TEST_F(VeltEvaluation, SimulatedScansAreCutRegisteredOntoTheModelAndCoverIt)
{
    if (!UseModelInCapitals())
        GTEST_SKIP() << "shared scan folder absent: " << SharedDataPath(kModelFile);
    CObjTriMesh model;
    // ReadSTL returns 0 on success. This mesh serves to shoot the scans; the evaluation loads its
    // own from the copied file.
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath(kModelFile), &model), 0);
    const CObjPtCloud truth = ScanFromBelow(model);
    ASSERT_GT(truth.GetNumPoints(), 100000);
    // The cut leaves out the tips of the teeth (the model runs from z = 17.4 to 36.2).
    App().m_VeltOptions.ZSegmentation = 20.0f;

    auto* scans = new CObjPtCloud;
    const velt_series::Pose offset = Offset();
    // Indices of the true points that should survive the cut. The cut keeps the order, so point k
    // of the result belongs to true point kept[k].
    std::vector<int> kept;
    for (int i = 0; i < truth.GetNumPoints(); ++i) {
        CQNLPt q = truth.m_Points[static_cast<size_t>(i)];
        offset.Apply(&truth.m_Points[static_cast<size_t>(i)].x, &q.x);
        // The height is tested after the move, because the evaluation sees the moved points. A
        // true point at 20.1 that is moved down to 19.9 is cut, and one exactly at 20 is cut too.
        if (q.z > 20.0f)
            kept.push_back(i);
        scans->AddPoint(q);
    }
    scans->CalcBoundingBox();
    scans->SetName("Scans");
    Doc().AddObject(nullptr, scans, 0);

    // Must exist before the run: the coverage is read from the log text.
    CMonitorLogCapture log;
    Run(scans);
    const std::vector<CQNLObject*> models = Named("Model");
    ASSERT_EQ(models.size(), 1u) << "the .STL file loads";
    EXPECT_EQ(models[0]->GetGroupName(), "Imported");
    const std::vector<CQNLObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u) << "the result replaced the scans";
    // The order of the two objects is left open, so the result is whichever one is not the model.
    auto* result = dynamic_cast<CObjPtCloud*>(objects[0] == models[0] ? objects[1] : objects[0]);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetGroupName(), "Prepared");
    std::string step;
    // The whole evaluation is a single undo step.
    EXPECT_EQ(Doc().m_Undo.GetMenuName(step), 1);
    EXPECT_EQ(step, "Evaluation");

    // Only the points above the cut, each moved back onto its place on the model.
    ASSERT_EQ(result->GetNumPoints(), static_cast<int>(kept.size()));
    // Root mean square distance between each result point and its own true place, not the nearest
    // place on the model, so a result that slid along the arch would fail too. The sum is kept in
    // double because very many small squares are added.
    double sum = 0.0;
    for (size_t k = 0; k < kept.size(); ++k) {
        const CQNLPt &p = result->m_Points[k], &q = truth.m_Points[static_cast<size_t>(kept[k])];
        sum += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
        // The whole result gets one uniform grey.
        ASSERT_EQ(p.colour, 0xC0C0C0);
    }
    EXPECT_LT(std::sqrt(sum / static_cast<double>(kept.size())), 0.05) << "registered back";
    const float coverage = LoggedCoverage(log.Text());
    // The lower bound also catches a missing report, which reads as -1.
    EXPECT_GE(coverage, 90.0f) << log.Text();
    EXPECT_LE(coverage, 100.0f);
    ExpectComparison(models[0], result);
}

TEST_F(VeltEvaluation, MeshIsCutByWholeTrianglesAndRegistered)
{
    if (!UseModelInCapitals())
        GTEST_SKIP() << "shared scan folder absent: " << SharedDataPath(kModelFile);
    auto* mesh = new CObjTriMesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath(kModelFile), mesh), 0);
    const velt_series::Pose offset = Offset();
    // Source and target are the same mesh, so it is moved in place.
    CQNLMeshFunc().TransformMesh(mesh, mesh, offset.R, offset.t);
    App().m_VeltOptions.ZSegmentation = 20.0f;
    // Counted on the moved mesh and before the run, since the evaluation replaces it. A triangle
    // with corners at 21, 21 and 19.9 does not count: one corner at or below the cut is enough to
    // drop it.
    int above = 0;
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        above += mesh->m_Points[t.v[0]].z > 20.0f && mesh->m_Points[t.v[1]].z > 20.0f && mesh->m_Points[t.v[2]].z > 20.0f;
    mesh->SetName("Result");
    Doc().AddObject(nullptr, mesh, 0);

    CMonitorLogCapture log;
    Run(mesh);
    const std::vector<CQNLObject*> models = Named("Model");
    ASSERT_EQ(models.size(), 1u);
    const std::vector<CQNLObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    auto* result = dynamic_cast<CObjTriMesh*>(objects[0] == models[0] ? objects[1] : objects[0]);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetGroupName(), "Prepared");
    // Equal numbers show that triangles crossing the cut are dropped whole and not trimmed into
    // new ones.
    EXPECT_EQ(result->GetNumTriangles(), above);
    // The model's own surface above the cut, registered back: almost every model point there
    // has a vertex within 1 mm.
    EXPECT_GE(LoggedCoverage(log.Text()), 95.0f) << log.Text();
    ExpectComparison(models[0], result);
}

TEST_F(VeltEvaluation, ModelThatDoesNotLoadOrZeroSearchDistanceIsRefused)
{
    auto* cloud = new CObjPtCloud;
    CQNLPt p;
    cloud->AddPoint(p);
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    // The name has a known extension but the content is plain text, so the refusal has to come
    // from reading the file.
    const std::filesystem::path text = TestTempDir("velt-evaluation-refused") / "model.stl";
    {
        std::FILE* f = std::fopen(text.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("no model here\n", f);
        // Closing writes the buffered text out, which has to happen before the evaluation opens
        // the file.
        std::fclose(f);
    }
    // The second row has both no model and a search distance of 0 and still names the model, so
    // loading is checked before the distance. The last row names a readable model, so the distance
    // is what gets reported.
    const struct {
        std::string file;
        float searchDistance;
        const char* message;
    } cases[] = {
        {"", 1.0f, "Unable to load model"},                 // the option block's start value
        {"", 0.0f, "Unable to load model"},                 // options never set at all
        {"/nonexistent/model.stl", 1.0f, "Unable to load model"},
        {text.string(), 1.0f, "Unable to load model"},      // not an STL file
        {SharedDataPath("dental/upper_ios_100k.ply"), 1.0f, "Unable to load model"}, // not read here
        {SharedDataPath(kModelFile), 0.0f, "Please set the evaluation options first: the search distance is 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.searchDistance));
        HeadlessUI().m_Messages.clear();
        App().m_VeltOptions.ReferenceFile = c.file;
        App().m_VeltOptions.SearchDistance = c.searchDistance;
        // The same cloud is used for each row. That works because a refusal leaves the document as
        // it was, with no model added to it.
        Run(cloud);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Objects(), std::vector<CQNLObject*>{cloud});
    }
}

TEST_F(VeltEvaluation, FailedRegistrationIsReportedAndKeepsTheLastUndoStep)
{
    if (!UseModelInCapitals())
        GTEST_SKIP() << "shared scan folder absent: " << SharedDataPath(kModelFile);
    auto* cloud = new CObjPtCloud;
    // A straight row of points from x = 0 to 9.8, all at height 25 and so far below the cut of
    // 1000 set further down.
    for (int i = 0; i < 50; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i) * 0.2f, p.z = 25.0f;
        cloud->AddPoint(p);
    }
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    // The cut above the whole result leaves nothing to register.
    App().m_VeltOptions.ZSegmentation = 1000.0f;
    // Taken after the cloud is added, so an unchanged serial means that the last step before the
    // evaluation can still be undone.
    const unsigned serial = Doc().m_Undo.GetStepSerial();
    // The second run shows that a failure leaves the cloud fit for another try. The model loaded
    // by a failed run stays in the document, so their number equals the number of runs.
    for (int run = 1; run <= 2; ++run) {
        HeadlessUI().m_Messages.clear();
        Run(cloud);
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{kRegistrationFailed});
        EXPECT_EQ(Named("Model").size(), static_cast<size_t>(run)) << "each run loads the model";
        EXPECT_EQ(Doc().m_Undo.GetStepSerial(), serial) << "no step begun";
        const std::vector<CQNLObject*> objects = Objects();
        // Searched for and not compared as a whole list, because the loaded models stand beside
        // it.
        EXPECT_NE(std::find(objects.begin(), objects.end(), cloud), objects.end());
        EXPECT_EQ(cloud->GetNumPoints(), 50);
        EXPECT_EQ(View().GetActiveElement(), nullptr) << "no comparison";
    }
}

TEST_F(VeltEvaluation, ReferenceIsReadByItsExtension)
{
    // One triangle as ASCII STL (".ast") and as the program's binary mesh (".ref", ".OIS").
    const std::filesystem::path dir = TestTempDir("velt-evaluation-extensions");
    const std::filesystem::path ascii = dir / "model.ast";
    {
        std::FILE* f = std::fopen(ascii.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The triangle lies at height 20, above the cut of 13 stored by SetUp.
        std::fputs("solid m\nfacet normal 0 0 1\nouter loop\nvertex 0 0 20\nvertex 1 0 20\nvertex 0 1 20\n"
                   "endloop\nendfacet\nendsolid m\n",
                   f);
        std::fclose(f);
    }
    CObjTriMesh triangle;
    ASSERT_EQ(CQNLImportData(1).ReadSTLAscii(ascii.string(), &triangle), 0);
    // Both binary files are written from the triangle just read, so the three files hold the same
    // geometry and differ in format and extension. ".OIS" tests capitals once more.
    for (const char* name : {"model.ref", "model.OIS"})
        ASSERT_TRUE(triangle.WriteBinaryMesh((dir / name).string()));

    auto* cloud = new CObjPtCloud;
    cloud->AddPoint(CQNLPt());
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    // Failed runs keep their models, so the count grows by one for each file.
    int loads = 0;
    for (const char* name : {"model.ast", "model.ref", "model.OIS"}) {
        SCOPED_TRACE(name);
        App().m_VeltOptions.ReferenceFile = (dir / name).string();
        HeadlessUI().m_Messages.clear();
        Run(cloud);
        // An assertion, because the next line takes the last element, which an empty list does not
        // have.
        ASSERT_EQ(Named("Model").size(), static_cast<size_t>(++loads));
        EXPECT_EQ(static_cast<CObjTriMesh*>(Named("Model").back())->GetNumTriangles(), 1);
        // One point does not register onto the triangle.
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{kRegistrationFailed});
    }
}
