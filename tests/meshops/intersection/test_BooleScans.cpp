// Booleans on real scans closed at their base: a capsule across the teeth and a sphere on a
// cusp united with and cut from the scan. Every result passes the mesh checks, adds no
// self-intersection and keeps the volume balance of the four operations.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/intersection/CQNLBoole.h"
#include "objects/io/CQNLImportData.h"
#include "tests/meshops/intersection/BooleChecks.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The scan with every hole (the open base included) filled.
void ReadClosedScan(const char* file, CObjTriMesh& mesh)
{
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath(std::string("dental/") + file), &mesh), 0) << file;
    CQNLFillHole2 filler;
    const int holes = filler.FindHoles(&mesh);
    for (int i = 0; i < holes; ++i)
        filler.FillHole(i, 0, 1);
    mesh.CalcBoundingBox();
    mesh.UpdateEdges();
    mesh.CalcNormals();
    ASSERT_TRUE(CheckBooleResult(mesh).AllNone()) << file << ": " << CheckBooleResult(mesh).Text();
}

// A capsule across the highest teeth (the scans' occlusal side faces +y) and a sphere on the
// highest vertex at least 15 mm from them; both at least 4 mm from where the patch closing the
// scan crosses the scan (there the scan is no solid and inside and outside mean nothing).
void MakeElements(CObjTriMesh& scan, CObjTriMesh& capsule, CObjTriMesh& ball)
{
    CObjPtCloud crossings;
    SelfCrossings(scan, &crossings);
    auto clear = [&](const CQNLPt& p) {
        for (const CQNLPt& c : crossings.m_Points)
            if ((c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y) + (c.z - p.z) * (c.z - p.z) < 16.0f)
                return false;
        return true;
    };
    size_t top = scan.m_Points.size();
    for (size_t i = 0; i < scan.m_Points.size(); ++i)
        if ((top == scan.m_Points.size() || scan.m_Points[i].y > scan.m_Points[top].y) && clear(scan.m_Points[i]))
            top = i;
    ASSERT_LT(top, scan.m_Points.size());
    const CQNLPt& T = scan.m_Points[top];
    const float start[3] = {T.x - 6.0f, T.y - 0.8f, T.z - 1.0f}, end[3] = {T.x + 6.0f, T.y - 0.8f, T.z + 1.0f};
    CQNLMeshFunc func;
    ASSERT_EQ(func.MakeTubeMesh(start, end, 1.5f, &capsule), 0);
    size_t cusp = top;
    for (size_t i = 0; i < scan.m_Points.size(); ++i) {
        const CQNLPt& p = scan.m_Points[i];
        const float d2 = (p.x - T.x) * (p.x - T.x) + (p.z - T.z) * (p.z - T.z);
        if (d2 > 15.0f * 15.0f && (cusp == top || p.y > scan.m_Points[cusp].y) && clear(p))
            cusp = i;
    }
    ASSERT_NE(cusp, top);
    const CQNLPt& C = scan.m_Points[cusp];
    MakeIcosphere(ball, 3, 1.2f, {C.x, C.y, C.z});
}

} // namespace

TEST(BooleScans, ElementsUnitedWithAndCutFromClosedScans)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    for (const char* file : {"lower_full_16k.stl"}) {
        CObjTriMesh scan, capsule, ball;
        ReadClosedScan(file, scan);
        MakeElements(scan, capsule, ball);
        const int scanCrossings = SelfCrossings(scan);
        const double vScan = EnclosedVolume(scan);
        for (CObjTriMesh* element : {&capsule, &ball}) {
            const double vElement = EnclosedVolume(*element);
            double v[5] = {0};
            for (int op = 1; op <= 4; ++op) {
                CQNLBoole boole;
                CObjTriMesh result;
                ASSERT_EQ(boole.Run(&scan, element, op, &result), 0) << file << " operation " << op;
                const BooleCheckReport r = CheckBooleResult(result);
                EXPECT_TRUE(r.AllNone()) << file << " operation " << op << ": " << r.Text();
                EXPECT_LE(SelfCrossings(result), scanCrossings) << file << " operation " << op;
                v[op] = EnclosedVolume(result);
            }
            // The element reaches into the scan and out of it.
            EXPECT_GT(v[2], 0.05 * vElement) << file;
            EXPECT_LT(v[2], 0.95 * vElement) << file;
            const double tol = 1e-3 * vScan;
            EXPECT_NEAR(v[1] + v[2], vScan + vElement, tol) << file;
            EXPECT_NEAR(v[3], vScan - v[2], tol) << file;
            EXPECT_NEAR(v[4], vElement - v[2], 1e-3 * vElement) << file;
        }
    }
}

// The 100 k intraoral scan has multi-edges and single-vertex connections that hole filling
// alone does not close, so it takes part open: a closed element is enough for a Boolean. A
// sphere on its highest cusp away from its borders minus the scan, and their intersection, are
// closed and together make up the sphere.
TEST(BooleScans, ElementMinusOpenIntraoralScan)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &scan), 0);
    scan.UpdateEdges();
    CObjPtCloud border;
    for (int t = 0; t < scan.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (scan.GetEdges()->GetNeighbourIndex(t, k) < 0)
                border.AddPoint(scan.m_Points[static_cast<size_t>(scan.m_Triangles[static_cast<size_t>(t)].v[k])]);
    ASSERT_GT(border.GetNumPoints(), 0);
    border.CalcBoundingBox();
    border.BuildGrid(5.0f);
    size_t top = scan.m_Points.size();
    for (size_t i = 0; i < scan.m_Points.size(); ++i) {
        const CQNLPt& p = scan.m_Points[i];
        if ((top == scan.m_Points.size() || p.y > scan.m_Points[top].y) && !border.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 5.0f))
            top = i;
    }
    ASSERT_LT(top, scan.m_Points.size());
    CObjTriMesh ball;
    const CQNLPt& T = scan.m_Points[top];
    MakeIcosphere(ball, 3, 1.5f, {T.x, T.y, T.z});
    double v[4] = {0};
    for (int op : {2, 3}) {
        CQNLBoole boole;
        CObjTriMesh result;
        ASSERT_EQ(boole.Run(&ball, &scan, op, &result), 0) << "operation " << op;
        EXPECT_TRUE(CheckBooleResult(result).AllNone()) << "operation " << op << ": " << CheckBooleResult(result).Text();
        v[op] = EnclosedVolume(result);
    }
    const double vBall = EnclosedVolume(ball);
    EXPECT_GT(v[2], 0.05 * vBall);
    EXPECT_GT(v[3], 0.05 * vBall);
    EXPECT_NEAR(v[2] + v[3], vBall, 1e-3 * vBall);
}
