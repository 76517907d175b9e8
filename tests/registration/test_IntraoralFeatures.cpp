// Intraoral feature points: the vertex at each feature point (the limit, ties, the grid against
// a scan over every vertex), "FeaturePts.bin" (layout, limit from the first mesh, refused
// selections leave the file alone, a failed write says so) and "Calculate Feature Points"
// through the document on real scans, with "Keep old data" cleared and Undo.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "objects/CObjPtCloud.h"
#include "platform/QnlPaths.h"
#include "registration/CIOMeshFeatures.h"
#include "registration/CQNLIntraOralFunc.h"
#include "tests/commands/geometry/MeshCommandFixture.h"
#include "tests/registration/RegistrationFixture.h"
#include "tests/support/DocumentObjects.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

CObjPtCloud CloudOf(const std::vector<std::array<float, 3>>& points)
{
    CObjPtCloud cloud;
    for (const auto& p : points) {
        CQNLPt q;
        q.x = p[0], q.y = p[1], q.z = p[2];
        cloud.AddPoint(q);
    }
    return cloud;
}

// The rule itself: every vertex looked at.
int NearestByScan(const CObjTriMesh& mesh, const CQNLPt& q, float limit)
{
    int best = -1;
    float bestD2 = 0.0f;
    for (int v = 0; v < mesh.GetNumPoints(); ++v) {
        const CQNLPt& p = mesh.m_Points[v];
        const float ex = p.x - q.x, ey = p.y - q.y, ez = p.z - q.z;
        const float d2 = ex * ex + ey * ey + ez * ez;
        if (d2 <= limit * limit && (best < 0 || d2 < bestD2))
            best = v, bestD2 = d2;
    }
    return best;
}

std::vector<int32_t> ReadInts(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int32_t> out;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
        out.push_back(static_cast<int32_t>(u));
    }
    return out;
}

class IntraoralFeatures : public MeshCommandFixture {
protected:
    void SetUp() override
    {
        MeshCommandFixture::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_DataHome = TestTempDir("io-features-" + name);
        const char* old = std::getenv("XDG_DATA_HOME");
        m_OldDataHome = old ? old : "";
        m_bHadDataHome = old != nullptr;
        setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_bHadDataHome)
            setenv("XDG_DATA_HOME", m_OldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        MeshCommandFixture::TearDown();
    }
    template <class T>
    T* Add(T* object, const char* name)
    {
        return AddNamedObject(Doc(), object, name);
    }
    std::filesystem::path m_DataHome;
    std::string m_OldDataHome;
    bool m_bHadDataHome = false;
};

} // namespace

TEST(IntraoralFeatureVertices, LimitIsInclusiveTiesGoToTheLowerIndex)
{
    MeshTestDocument();
    CObjTriMesh mesh;
    AddTestPoint(mesh, 0, 0, 0);  // 0
    AddTestPoint(mesh, 2, 0, 0);  // 1
    AddTestPoint(mesh, 1, 0, 0);  // 2
    AddTestPoint(mesh, 1, 2, 0);  // 3
    AddTestPoint(mesh, 5, 5, 5);  // 4
    AddTestPoint(mesh, 5, 5, 5);  // 5, the same place as 4
    const float limit = 0.75f;
    const CObjPtCloud features = CloudOf({
        {0.75f, 0, 0},    // 0.75 from vertex 0 exactly: qualifies (vertex 2 is 0.25 away: nearer)
        {0, 0.75f, 0},    // exactly at the limit of vertex 0 only
        {0, 0.76f, 0},    // beyond every vertex's limit
        {1.5f, 0, 0},     // vertices 2 and 1 equally near: the lower index, 1
        {5, 5, 5.5f},     // two vertices in one place: 4
        {-100, 0, 0},     // far away
        {1, 1.3f, 0},     // 0.7 from vertex 3, 1.3 from vertex 2
    });
    const std::vector<int> found = CQNLIntraOralFunc::FindFeatureVertices(features, mesh, limit);
    EXPECT_EQ(found, (std::vector<int>{2, 0, -1, 1, 4, -1, 3}));
}

TEST(IntraoralFeatureVertices, TheGridAnswersAsAScanOverEveryVertexOnARealScan)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    CObjTriMesh scan = regtest::Scan("upper_ios_100k.stl");
    const float limit = scan.GetAverageEdgeLength();
    // Points near and between vertices, some beyond the limit, some on exact vertices.
    CObjPtCloud features;
    for (int v = 0; v < scan.GetNumPoints(); v += 997) {
        CQNLPt q = scan.m_Points[v];
        const float shift = (v % 3) * 0.6f * limit;
        q.x += shift, q.y -= 0.5f * shift;
        features.AddPoint(q);
    }
    const std::vector<int> found = CQNLIntraOralFunc::FindFeatureVertices(features, scan, limit);
    int hits = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], NearestByScan(scan, features.m_Points[i], limit)) << i;
        hits += found[i] >= 0;
    }
    EXPECT_GT(hits, static_cast<int>(found.size()) / 3);
    EXPECT_LT(hits, static_cast<int>(found.size())) << "some points lie beyond the limit";
}

TEST_F(IntraoralFeatures, StoreWritesOneRecordPerMeshWithTheFirstMeshsLimit)
{
    auto* coarse = new CObjTriMesh;
    MakeSheet(*coarse, 4, 4, 1.0f);
    auto* fine = new CObjTriMesh;
    MakeSheet(*fine, 20, 20, 0.1f); // 2 x 2 mm
    Add(coarse, "Coarse");
    Add(fine, "Fine");
    const float limit = coarse->GetAverageEdgeLength();
    ASSERT_GT(limit, 1.0f);
    ASSERT_LT(limit, 1.4f);
    // (1, 1, 0.4) is 0.4 above a vertex of each sheet; (3, 3) is a vertex of the coarse sheet
    // and sqrt(2) from the fine sheet's corner, beyond the limit; (9, 9) is near neither. The
    // fine sheet's own edge length (0.1) would find nothing for the first point.
    auto* features = Add(new CObjPtCloud(CloudOf({{1.0f, 1.0f, 0.4f}, {3.0f, 3.0f, 0.0f}, {9.0f, 9.0f, 0.0f}})),
                         "Features");
    CQNLIntraOralFunc().StoreFeaturePoints({features}, {coarse, fine});
    const std::filesystem::path file = CQNLIntraOralFunc::FeaturePointFile();
    EXPECT_EQ(file.parent_path(), QnlDataFolder());
    const std::vector<int32_t> ints = ReadInts(file);
    const int32_t v11coarse = 1 * 5 + 1, v33coarse = 3 * 5 + 3, v11fine = 10 * 21 + 10;
    ASSERT_EQ(coarse->m_Points[v11coarse].x, 1.0f);
    ASSERT_EQ(fine->m_Points[v11fine].x, 1.0f);
    EXPECT_EQ(ints, (std::vector<int32_t>{-1, 25, v11coarse, v33coarse, -1, 21 * 21, v11fine}));
    EXPECT_TRUE(m_pLog->Has("Mesh 0: 2/3 points\n")) << m_pLog->Text();
    EXPECT_TRUE(m_pLog->Has("Mesh 1: 1/3 points\n"));
    // The file is the only result: the message says where it went.
    EXPECT_EQ(HeadlessUI().m_Messages,
              std::vector<std::string>{"The feature points of 2 meshes were written to " + file.string() + "."});
}

TEST_F(IntraoralFeatures, RefusedSelectionsLeaveTheFileAndAFailedWriteSaysSo)
{
    auto* mesh = new CObjTriMesh;
    MakeSheet(*mesh, 2, 2);
    Add(mesh, "Mesh");
    auto* a = Add(new CObjPtCloud(CloudOf({{0, 0, 0}})), "A");
    auto* b = Add(new CObjPtCloud(CloudOf({{1, 1, 0}})), "B");
    const std::filesystem::path file = CQNLIntraOralFunc::FeaturePointFile();
    std::filesystem::create_directories(file.parent_path());
    { std::ofstream(file, std::ios::binary) << "older"; }
    const std::vector<std::pair<std::vector<CQNLObject*>, std::vector<CQNLObject*>>> refused = {
        {{a, b}, {mesh}}, {{}, {mesh}}, {{a}, {}}, {{mesh}, {mesh}}, {{a}, {mesh, b}},
    };
    for (const auto& [clouds, meshes] : refused) {
        HeadlessUI().Reset();
        CQNLIntraOralFunc().StoreFeaturePoints(clouds, meshes);
        EXPECT_EQ(HeadlessUI().m_Messages.size(), 1u);
        std::ifstream in(file);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "older") << "the file is not touched";
    }

    // The data folder cannot be made: the user is told, nothing is written.
    std::filesystem::remove_all(m_DataHome);
    { std::ofstream(m_DataHome) << "a file where the folder should be"; }
    HeadlessUI().Reset();
    CQNLIntraOralFunc().StoreFeaturePoints({a}, {mesh});
    ASSERT_EQ(HeadlessUI().m_Messages.size(), 1u);
    EXPECT_NE(HeadlessUI().m_Messages[0].find("could not be written"), std::string::npos);
    std::filesystem::remove(m_DataHome);
}

TEST_F(IntraoralFeatures, CalculateWithoutKeepingReplacesTheMeshesByTheirFeatureCloudsAndUndoBringsThemBack)
{
    QNL_REQUIRE_SHARED_DATA();
    auto* upper = new CObjTriMesh;
    *upper = regtest::Scan("upper_ios_100k.stl");
    Add(upper, "Upper");
    auto* lower = new CObjTriMesh;
    *lower = regtest::Scan("lower_full_16k.ply");
    Add(lower, "Lower");
    App().m_nDefaultPtSize = 2;
    HeadlessDialogs().m_ModalScript.push_back([](CQNLDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Calculate Feature Points");
        EXPECT_EQ(d.IsDlgButtonChecked(1015), 1) << "Keep old data starts set";
        d.UserClick(1015);
        d.UserClick(IDOK);
    });
    CQNLIntraOralFunc().CalcFeaturePoints({upper, lower});
    const std::vector<CQNLObject*> concave = ObjectsInGroup(Doc(), "Concave Features"), convex = ObjectsInGroup(Doc(), "Convex Features");
    // The coarse lower scan has concave features only: one cloud.
    ASSERT_EQ(concave.size(), 2u);
    ASSERT_EQ(convex.size(), 1u);
    EXPECT_EQ(convex[0]->GetName(), "Upper");
    std::vector<std::string> concaveNames = {concave[0]->GetName(), concave[1]->GetName()};
    std::sort(concaveNames.begin(), concaveNames.end());
    EXPECT_EQ(concaveNames, (std::vector<std::string>{"Lower", "Upper"}));
    for (CQNLObject* cloud : {concave[0], concave[1], convex[0]}) {
        EXPECT_EQ(cloud->GetColor(), cloud->GetGroupName() == "Convex Features" ? 0x0000FF : 0xFF0000);
        EXPECT_FLOAT_EQ(cloud->GetPointSize(), 2.0f + 5.0f);
        EXPECT_EQ(cloud->GetDisplayMode(), CQNLObject::kPoints);
        const auto* points = static_cast<CObjPtCloud*>(cloud);
        EXPECT_GT(points->GetNumPoints(), 0);
        for (const CQNLPt& p : points->m_Points) {
            ASSERT_EQ(p.state, 0);
            ASSERT_EQ(p.nx, 0.0f);
        }
    }
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        EXPECT_EQ(o->GetType(), CQNLObject::kPtCloud) << "the meshes left the document";
    EXPECT_TRUE(m_pLog->Has("numTris = " + std::to_string(lower->GetNumTriangles()) + ", numPts = " +
                            std::to_string(lower->GetNumPoints()) + ", rad = 1.500000, sample Points = "));
    std::string step;
    Doc().m_Undo.GetMenuName(step);
    EXPECT_EQ(step, "Calculate Feature Points");
    Doc().OnEditUndo();
    std::vector<CQNLObject*> left;
    for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
        left.push_back(o);
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(std::find(left.begin(), left.end(), upper) != left.end());
    EXPECT_TRUE(std::find(left.begin(), left.end(), lower) != left.end());
}
