#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/math/CQNLQTrafo.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/CFile.h"
#include "app/document/CQNLDoc.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The document exists before any framework object of this executable is constructed.
const bool kDocumentInstalled = (MeshTestDocument(), true);

CQNLPt Pt(float x, float y, float z, int state = 0)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    p.state = state;
    return p;
}

CObjPtCloud* MakeCloud(std::initializer_list<CQNLPt> points)
{
    CObjPtCloud* cloud = new CObjPtCloud();
    for (const CQNLPt& p : points)
        cloud->AddPoint(p);
    cloud->CalcBoundingBox();
    return cloud;
}

} // namespace

TEST(PtCloud, NewListIsAnEmptyPointCloud)
{
    CObjPtCloud cloud;
    EXPECT_EQ(cloud.GetType(), 1);
    EXPECT_EQ(cloud.GetDisplayMode(), 3);
    EXPECT_EQ(cloud.GetNumPoints(), 0);
    EXPECT_FLOAT_EQ(cloud.m_fAvgPointDistance, -1.0f);
    EXPECT_EQ(cloud.GetGrid(), nullptr);
    EXPECT_FALSE(cloud.m_bHasNormals);
    EXPECT_GE(cloud.m_NbList.capacity(), 1000u);
    EXPECT_EQ(cloud.FindNearestPoint(0, 0, 0), nullptr);
    int element = 7, second = 7;
    float hit[3];
    const float o[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    EXPECT_EQ(cloud.PickDistance(o, d, 1.0f, element, second, hit), -1.0f);
    cloud.CalcBoundingBox();
    float box[6];
    cloud.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_FLOAT_EQ(box[0], -0.01f);
    EXPECT_FLOAT_EQ(box[5], 0.01f);
}

// The documented cases of the average point distance and the information text.
TEST(PtCloud, AveragePointDistanceOfSmallLists)
{
    std::unique_ptr<CObjPtCloud> one(MakeCloud({Pt(1, 2, 3)}));
    EXPECT_FLOAT_EQ(one->GetAvgPointDistance(), -1.0f);
    std::string info;
    one->GetInfo(info);
    EXPECT_EQ(info, "Points: 1\nAverage Pointdistance: -1.000000\n");

    std::unique_ptr<CObjPtCloud> square(MakeCloud({Pt(0, 0, 0), Pt(1, 0, 0), Pt(1, 1, 0), Pt(0, 1, 0)}));
    EXPECT_FLOAT_EQ(square->GetAvgPointDistance(), 1.0f);

    // Too far apart for the search bound 4 b^2: the estimate b itself.
    std::unique_ptr<CObjPtCloud> two(MakeCloud({Pt(0, 0, 0), Pt(1, 0, 0)}));
    EXPECT_NEAR(two->GetAvgPointDistance(), 0.1421f, 1e-4f);

    // Coincident points are not neighbours of each other.
    std::unique_ptr<CObjPtCloud> dup(
        MakeCloud({Pt(0, 0, 0), Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0), Pt(0, 1, 0), Pt(1, 1, 0), Pt(2, 1, 0)}));
    EXPECT_FLOAT_EQ(dup->GetAvgPointDistance(), 1.0f);
}

// Above 500 points the distance is sampled through the grid: a regular lattice of spacing
// 0.5 gives exactly 0.5, and the grid is left built.
TEST(PtCloud, AveragePointDistanceOfLargeListsUsesTheGrid)
{
    CObjPtCloud cloud;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 30; ++j)
            cloud.AddPoint(Pt(0.5f * i, 0.5f * j, 0.001f * ((i * 7 + j) % 3)));
    cloud.CalcBoundingBox();
    EXPECT_NEAR(cloud.GetAvgPointDistance(), 0.5f, 1e-5f);
    ASSERT_NE(cloud.GetGrid(), nullptr);
    cloud.AddPoint(Pt(100, 100, 100)); // AddPoint leaves the caches alone
    EXPECT_NEAR(cloud.m_fAvgPointDistance, 0.5f, 1e-5f);
    EXPECT_NE(cloud.GetGrid(), nullptr);
}

TEST(PtCloud, ListChangesDropTheCaches)
{
    std::unique_ptr<CObjPtCloud> cloud(MakeCloud({Pt(0, 0, 0), Pt(1, 0, 0), Pt(1, 1, 0), Pt(0, 1, 0)}));
    std::unique_ptr<CObjPtCloud> other(MakeCloud({Pt(5, 5, 5)}));
    cloud->GetAvgPointDistance();
    cloud->BuildGrid(1.0f);
    float c[3];
    cloud->GetCenter(c);
    cloud->Append(other.get());
    EXPECT_EQ(cloud->GetNumPoints(), 5);
    EXPECT_FLOAT_EQ(cloud->m_fAvgPointDistance, -1.0f);
    EXPECT_FALSE(cloud->m_bCenterValid);
    EXPECT_EQ(cloud->GetGrid(), nullptr);

    cloud->Append(cloud.get());
    EXPECT_EQ(cloud->GetNumPoints(), 10);
    EXPECT_FLOAT_EQ(cloud->m_Points[9].x, 5.0f);

    cloud->BuildGrid(1.0f);
    cloud->ReverseOrder();
    EXPECT_EQ(cloud->GetGrid(), nullptr);
    EXPECT_FLOAT_EQ(cloud->m_Points[0].x, 5.0f);
    EXPECT_FLOAT_EQ(cloud->m_Points[5].x, 5.0f);

    cloud->BuildGrid(1.0f);
    cloud->Clear();
    EXPECT_EQ(cloud->GetNumPoints(), 0);
    EXPECT_EQ(cloud->GetGrid(), nullptr);
}

TEST(PtCloud, UpdateGridRebuildsOnlyForADifferentCubeSize)
{
    std::unique_ptr<CObjPtCloud> cloud(MakeCloud({Pt(0, 0, 0), Pt(1, 0, 0)}));
    cloud->UpdateGrid(1.0f);
    ASSERT_NE(cloud->GetGrid(), nullptr);
    cloud->UpdateGrid(1.0005f);
    EXPECT_FLOAT_EQ(cloud->GetGrid()->GetCubeSize(), 1.0f);
    cloud->UpdateGrid(1.002f);
    EXPECT_FLOAT_EQ(cloud->GetGrid()->GetCubeSize(), 1.002f);
    std::vector<CQNLPt*> reps;
    cloud->GetGridRepresentatives(0.25f, reps);
    EXPECT_EQ(reps.size(), 2u);
    cloud->DeleteGrid();
    EXPECT_EQ(cloud->GetGrid(), nullptr);
}

TEST(PtCloud, CentreIsTheMeanOfThePositions)
{
    std::unique_ptr<CObjPtCloud> cloud(MakeCloud({Pt(1000, 0, 0), Pt(1002, 0, 0), Pt(1003, 3, 6)}));
    float c[3];
    cloud->GetCenter(c);
    EXPECT_FLOAT_EQ(c[0], 1001.6666667f);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_FLOAT_EQ(c[2], 2.0f);
}

TEST(PtCloud, FlatShadingNeedsNormals)
{
    CObjPtCloud cloud;
    cloud.SetDisplayMode(6);
    EXPECT_EQ(cloud.GetDisplayMode(), 3);
    cloud.SetDisplayMode(5);
    EXPECT_EQ(cloud.GetDisplayMode(), 5);
    cloud.m_bHasNormals = true;
    cloud.SetDisplayMode(6);
    EXPECT_EQ(cloud.GetDisplayMode(), 6);
}

TEST(PtCloud, TransformMovesPositionsAndTurnsNormalsOnly)
{
    std::unique_ptr<CObjPtCloud> cloud(MakeCloud({Pt(1, 0, 0)}));
    cloud->m_Points[0].nx = 1.0f;
    cloud->GetAvgPointDistance();
    CQNLQTrafo trafo;
    trafo.MakeTrafoFromAngles(M_PI / 2, 0, 0, 10, 20, 30);
    float before[6];
    cloud->GetBoundingBox(before[0], before[1], before[2], before[3], before[4], before[5]);
    cloud->Transform(trafo);
    const CQNLPt& p = cloud->m_Points[0];
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 21.0f, 1e-5f);
    EXPECT_NEAR(p.z, 30.0f, 1e-5f);
    EXPECT_NEAR(p.nx, 0.0f, 1e-6f);
    EXPECT_NEAR(p.ny, 1.0f, 1e-6f);
    float after[6];
    cloud->GetBoundingBox(after[0], after[1], after[2], after[3], after[4], after[5]);
    EXPECT_EQ(before[0], after[0]); // the box is the caller's to recompute
}

// Among the points within tolerance, only those no farther along the ray than the nearest
// plus the tolerance radius compete, and the one nearest the ray wins.
TEST(PtCloud, PickPrefersNearOnRayThenNearestToRay)
{
    const float o[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    struct Case {
        std::vector<CQNLPt> points;
        float tol2;
        int expected;
        float along;
    } cases[] = {
        // Nearest along the ray (z 5) is 0.4 off the ray; the point at z 5.3 lies within
        // 5 + 0.5 and nearer the ray: it wins. The far, exact point at z 9 does not compete.
        {{Pt(0.4f, 0, 5), Pt(0.1f, 0, 5.3f), Pt(0, 0, 9)}, 0.25f, 1, 5.3f},
        // Beyond the window: the nearest along the ray wins although farther from the ray.
        {{Pt(0.4f, 0, 5), Pt(0.1f, 0, 5.6f)}, 0.25f, 0, 5.0f},
        // Points behind the origin count, by their distance from the origin.
        {{Pt(0.2f, 0, -2), Pt(0.0f, 0, 4)}, 0.25f, 0, 2.0f},
        // Outside the tolerance: nothing.
        {{Pt(0.6f, 0, 1)}, 0.25f, -1, -1.0f},
        // Ties on the ray distance keep the first point.
        {{Pt(0.1f, 0, 3), Pt(-0.1f, 0, 3)}, 0.25f, 0, 3.0f},
    };
    for (const Case& c : cases) {
        CObjPtCloud cloud;
        for (const CQNLPt& p : c.points)
            cloud.AddPoint(p);
        int element = -5, second = -5;
        float hit[3] = {0, 0, 0};
        const float along = cloud.PickDistance(o, d, c.tol2, element, second, hit);
        EXPECT_NEAR(along, c.along, 1e-5f);
        if (c.expected >= 0) {
            EXPECT_EQ(element, c.expected);
            EXPECT_EQ(second, -1);
            EXPECT_EQ(hit[2], c.points[c.expected].z);
        }
    }
}

// The parallel pick gives the same answer as the sequential rule on a large random cloud.
TEST(PtCloud, PickOnALargeCloudMatchesTheSequentialRule)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    CObjPtCloud cloud;
    for (int i = 0; i < 20000; ++i)
        cloud.AddPoint(Pt(u(rng) * 0.3f, u(rng) * 0.3f, u(rng) * 10.0f));
    const float o[3] = {0, 0, -20}, d[3] = {0, 0, 1}, tol2 = 0.01f;
    int expected = -1;
    float m = 1e30f;
    for (const CQNLPt& p : cloud.m_Points)
        if (p.x * p.x + p.y * p.y <= tol2)
            m = std::min(m, p.z + 20.0f);
    float best = 1e30f;
    for (int i = 0; i < cloud.GetNumPoints(); ++i) {
        const CQNLPt& p = cloud.m_Points[i];
        const float r2 = p.x * p.x + p.y * p.y;
        if (r2 <= tol2 && p.z + 20.0f < m + 0.1f && r2 < best)
            best = r2, expected = i;
    }
    int element = -1, second = 0;
    float hit[3];
    cloud.PickDistance(o, d, tol2, element, second, hit);
    EXPECT_EQ(element, expected);
}

TEST(PtCloud, PolylinePickFindsTheSegmentUnderTheRay)
{
    // A square polyline in z = 0, picked from above.
    CObjPtCloud line;
    for (const CQNLPt& p : {Pt(0, 0, 0), Pt(4, 0, 0), Pt(4, 4, 0), Pt(0, 4, 0)})
        line.AddPoint(p);
    const float d[3] = {0, 0, -1};
    int segment = 9, second = 9;
    float hit[3];
    // Across the middle of the segment 1-2: the midpoint of the two cylinder crossings.
    const float o1[3] = {4.1f, 2.0f, 10.0f};
    EXPECT_NEAR(line.PickPolylineDistance(o1, d, 0.25f, segment, second, hit), std::sqrt(100.0f + 0.01f), 1e-4f);
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(second, -1);
    EXPECT_NEAR(hit[0], 4.0f, 1e-5f);
    EXPECT_NEAR(hit[1], 2.0f, 1e-4f);
    // Near the open end of segment 0: one crossing, the candidate is the end inside.
    const float o2[3] = {0.0f, -0.2f, 10.0f};
    line.PickPolylineDistance(o2, d, 0.25f, segment, second, hit);
    EXPECT_EQ(segment, 0);
    EXPECT_FLOAT_EQ(hit[0], 0.0f);
    EXPECT_FLOAT_EQ(hit[1], 0.0f);
    // The closing segment 3-0 exists only when the line is closed.
    const float o3[3] = {0.1f, 2.0f, 10.0f};
    EXPECT_EQ(line.PickPolylineDistance(o3, d, 0.25f, segment, second, hit), -1.0f);
    EXPECT_EQ(segment, -1);
    line.m_DisplayFlags = CObjPtCloud::kFlagLineClosed;
    EXPECT_GT(line.PickPolylineDistance(o3, d, 0.25f, segment, second, hit), 0.0f);
    EXPECT_EQ(segment, 3);
}

TEST(PtCloud, RecordRoundTripAndSizes)
{
    std::unique_ptr<CObjPtCloud> cloud(MakeCloud({Pt(1, 2, 3, 42), Pt(-4, 5.5f, 6, -7), Pt(0, 0, 1, 0)}));
    cloud->m_Points[1].nx = 0.25f;
    cloud->m_Points[1].colour = 0x123456;
    cloud->m_bHasNormals = true;
    cloud->GetAvgPointDistance();
    CMemFile file;
    ASSERT_TRUE(cloud->Write(file));
    EXPECT_EQ(file.GetLength(), 9u + 28u * 3u);
    EXPECT_EQ(file.GetBytes().back(), 1);

    file.Seek(0, CFile::begin);
    CObjPtCloud back;
    back.AddPoint(Pt(9, 9, 9)); // Read appends
    ASSERT_TRUE(back.Read(file));
    EXPECT_EQ(file.GetPosition(), 8u + 28u * 3u);
    ASSERT_EQ(back.GetNumPoints(), 4);
    EXPECT_FLOAT_EQ(back.m_Points[2].y, 5.5f);
    EXPECT_FLOAT_EQ(back.m_Points[2].nx, 0.25f);
    EXPECT_EQ(back.m_Points[2].state, -7);
    EXPECT_EQ(back.m_Points[2].colour, 0xC0C0C0); // colours are not stored
    EXPECT_FLOAT_EQ(back.m_fAvgPointDistance, cloud->m_fAvgPointDistance);
    EXPECT_FALSE(back.m_bHasNormals); // the container reads that byte
}

// A record cut at any length, or with a negative or absurd count, is refused and appends
// nothing.
TEST(PtCloud, ShortOrCorruptRecordIsRefused)
{
    std::unique_ptr<CObjPtCloud> cloud(MakeCloud({Pt(1, 2, 3), Pt(4, 5, 6)}));
    CMemFile full;
    cloud->Write(full);
    const std::vector<unsigned char>& bytes = full.GetBytes();
    // Read needs everything but the has-normals byte.
    for (size_t length = 0; length + 1 < bytes.size(); ++length) {
        CMemFile cut(std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
        CObjPtCloud back;
        EXPECT_FALSE(back.Read(cut)) << length;
        EXPECT_EQ(back.GetNumPoints(), 0);
    }
    for (int32_t count : {-1, 0x7FFFFFFF}) {
        std::vector<unsigned char> bad = bytes;
        std::memcpy(bad.data(), &count, 4);
        CMemFile file(bad);
        CObjPtCloud back;
        EXPECT_FALSE(back.Read(file));
        EXPECT_EQ(back.GetNumPoints(), 0);
    }
}

TEST(PtCloud, OldRecordHasPositionsAndNormalsOnly)
{
    CMemFile file;
    const int32_t n = 2;
    file.WriteValue(n);
    for (float v : {1.f, 2.f, 3.f, 0.f, 0.f, 1.f, 4.f, 5.f, 6.f, 1.f, 0.f, 0.f})
        file.WriteValue(v);
    file.Seek(0, CFile::begin);
    CObjPtCloud cloud;
    ASSERT_TRUE(cloud.ReadOld(file));
    ASSERT_EQ(cloud.GetNumPoints(), 2);
    EXPECT_FLOAT_EQ(cloud.m_Points[1].z, 6.0f);
    EXPECT_FLOAT_EQ(cloud.m_Points[1].nx, 1.0f);
    EXPECT_EQ(file.BytesLeft(), 0u);

    CMemFile cut(std::vector<unsigned char>(file.GetBytes().begin(), file.GetBytes().end() - 1));
    CObjPtCloud short_;
    EXPECT_FALSE(short_.ReadOld(cut));
    EXPECT_EQ(short_.GetNumPoints(), 0);
}

TEST(PtCloud, CopiesTakeWhatTheirKindPromises)
{
    std::unique_ptr<CObjPtCloud> source(MakeCloud({Pt(0, 0, 0), Pt(1, 0, 0)}));
    source->SetId(17);
    source->SetName("ContourLine");
    source->SetGroupName("Defined");
    source->SetColor(0x0000FF);
    source->SetDisplayMode(5);
    source->m_DisplayFlags = CObjPtCloud::kFlagLineClosed;
    source->m_nScanId = 3;
    source->m_ConstructionRecord.m_nElementType = 4;
    source->m_bHasNormals = true;
    source->GetAvgPointDistance();
    source->BuildGrid(1.0f);

    CObjPtCloud clone(*source);
    EXPECT_EQ(clone.GetId(), 17);
    EXPECT_EQ(clone.GetName(), "ContourLine");
    EXPECT_EQ(clone.GetGroupName(), "Defined");
    EXPECT_EQ(clone.GetColor(), 0x0000FF);
    EXPECT_EQ(clone.GetDisplayMode(), 5);
    EXPECT_EQ(clone.m_DisplayFlags, CObjPtCloud::kFlagLineClosed);
    EXPECT_EQ(clone.m_nScanId, 3);
    EXPECT_EQ(clone.m_ConstructionRecord.m_nElementType, 4);
    EXPECT_EQ(clone.GetNumPoints(), 2);
    EXPECT_TRUE(clone.m_bHasNormals);
    EXPECT_FLOAT_EQ(clone.m_fAvgPointDistance, source->m_fAvgPointDistance);
    EXPECT_EQ(clone.GetGrid(), nullptr);

    CObjPtCloud target;
    target.SetId(3);
    target.SetName("Other");
    target.AddPoint(Pt(7, 7, 7));
    target = *source;
    EXPECT_EQ(target.GetId(), 3);
    EXPECT_EQ(target.GetName(), "Other");
    EXPECT_EQ(target.GetDisplayMode(), 3);
    EXPECT_EQ(target.GetNumPoints(), 2);
    EXPECT_EQ(target.m_nScanId, 3);
    EXPECT_EQ(target.m_ConstructionRecord.m_nElementType, 4);
}

TEST(PtCloud, DuplicateAddsACopyInGroupCopied)
{
    CQNLDoc& doc = MeshTestDocument();
    CObjPtCloud* source = MakeCloud({Pt(0, 0, 0), Pt(1, 0, 0)});
    source->SetName("Border");
    source->SetGroupName("Defined");
    doc.AddObject(nullptr, source, 0);
    source->SetDisplayMode(5);
    const int before = doc.m_Objects.GetCount();
    EXPECT_EQ(source->Duplicate(), 0);
    EXPECT_EQ(doc.m_Objects.GetCount(), before + 1);
    EXPECT_EQ(doc.m_Objects.FindById(source->GetId()), source);
    CObjPtCloud* copy = nullptr;
    // The shared test document may hold copies made by earlier tests of this process: this
    // copy is the one added after the source.
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext())
        if (o->GetGroupName() == "Copied" && o->GetId() > source->GetId())
            copy = dynamic_cast<CObjPtCloud*>(o);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetId(), source->GetId());
    EXPECT_EQ(copy->GetName(), "Border");
    EXPECT_EQ(copy->GetDisplayMode(), 5);
    EXPECT_EQ(copy->GetNumPoints(), 2);
}
