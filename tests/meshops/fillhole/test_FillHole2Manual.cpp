// The manual hole-filling steps on a square hole in a sheet: plain triangulation, bridges and
// their sub-holes, refinement, fairing and the merge into a copy; patch files written and read
// back, and every kind of foreign or damaged patch file refused without a change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMWTriangulation.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjPtCloud.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/meshops/fillhole/HoleFixtures.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A 10 x 10 sheet with the 4 x 4 squares in its middle cut out: a hole of 16 boundary points.
struct SquareHole {
    CObjTriMesh host;
    CObjPtCloud boundary;
    // The sheet has two border loops: its outer edge with 4 * 10 = 40 points and the hole with 4 *
    // 4 = 16. The point count alone tells them apart, so another sheet or hole size needs another
    // number here.
    SquareHole()
    {
        MakeSheet(host, 10, 10, 1.0f);
        CutTriangles(host, [](const float* c) { return c[0] > 3 && c[0] < 7 && c[1] > 3 && c[1] < 7; });
        host.UpdateEdges();
        std::vector<CObjPtCloud*> loops;
        CQNLMeshFunc().GetBorders(&host, loops);
        for (CObjPtCloud* loop : loops) {
            if (loop->GetNumPoints() == 16)
                boundary = *loop;
            // The loops belong to the caller, so each one is deleted, also the one copied into the
            // member. If no loop had 16 points, the boundary would stay empty.
            delete loop;
        }
    }
};

// Merges the patch into a copy of the host and checks that only the sheet's outer border is open.
void ExpectClosedByPatch(CQNLFillHole2& filler, CObjTriMesh& host)
{
    const CObjTriMesh before = host;
    CObjTriMesh copy = host;
    filler.MergePatchIntoCopy(&copy);
    EXPECT_TRUE(SameMesh(host, before)) << "the host itself is unchanged";
    const EdgeCensus e = CountEdges(copy);
    // The 40 open edges are the sheet's outer border. Every hole edge the patch failed to join
    // would add to them, a patch triangle laid over an existing one would show as non-manifold,
    // and a patch wound against the sheet as inconsistent.
    EXPECT_EQ(e.open, 40);
    EXPECT_EQ(e.nonManifold, 0);
    EXPECT_EQ(e.inconsistent, 0);
}

// Reads through stream buffer iterators, which skip no whitespace, so the vector holds the file
// byte for byte. A file that can't be opened gives an empty vector.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the bytes are on file before the next read.
void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites sizeof(T) bytes in place and never grows the vector, so at + sizeof(T) must lie
// within it. Callers name T explicitly because it fixes the width written.
template <class T> void Put(std::vector<char>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

TEST(FillHole2Manual, PlainAndBridgedTriangulationsCloseTheHole)
{
    MeshTestApp();
    SquareHole hole;
    ASSERT_EQ(hole.boundary.GetNumPoints(), 16);
    {
        CQNLFillHole2 filler;
        filler.SetContext(&hole.boundary, &hole.host);
        ASSERT_EQ(filler.TriangulateHole(&hole.boundary, &hole.host), 0);
        EXPECT_EQ(filler.GetCurrentPatch()->GetNumPoints(), 16);
        // A closed loop of n points, triangulated without new points, gives n - 2 triangles: 16 -
        // 2 = 14.
        EXPECT_EQ(filler.GetCurrentPatch()->GetNumTriangles(), 14);
        ExpectClosedByPatch(filler, hole.host);
        filler.DeleteCurrentPatch();
        EXPECT_EQ(filler.GetCurrentPatch(), nullptr);
    }
    // One bridge from position 1 to 9: sub-holes 2 .. 9 and 10 .. 1, each 8 points, and two
    // bridge triangles.
    CQNLFillHole2 filler;
    filler.SetContext(&hole.boundary, &hole.host);
    // Bridges are given as pointers into the boundary's own point array, so the array must not be
    // resized while they are in use.
    const CQNLPt* P = hole.boundary.m_Points.data();
    filler.AddBridge(&P[1], &P[9]);
    ASSERT_EQ(filler.TriangulateHoleStage2(), 0);
    CObjTriMesh* patch = filler.GetCurrentPatch();
    EXPECT_EQ(patch->GetNumPoints(), 16);
    // Each sub-hole of 8 points gives 8 - 2 = 6 triangles, and the two bridge triangles fill the
    // strip between points 1, 2, 9 and 10. The sum is 14 again, as without a bridge.
    EXPECT_EQ(patch->GetNumTriangles(), 6 + 6 + 2);
    ExpectClosedByPatch(filler, hole.host);
    filler.DeleteCurrentPatch();
}

TEST(FillHole2Manual, BridgeChecksFollowTheSubHoles)
{
    MeshTestApp();
    SquareHole hole;
    CQNLFillHole2 filler;
    filler.SetContext(&hole.boundary, &hole.host);
    const CQNLPt* P = hole.boundary.m_Points.data();
    EXPECT_EQ(filler.BoundarySpan(&P[2], &P[8]), 0) << "the first bridge";
    filler.AddBridge(&P[2], &P[8]);
    // A bridge from a to b also uses a + 1 and b + 1. From 3 to 7 it would take 3, 4, 7 and 8,
    // leaving only the points 8 and 3 on one side, which is no sub-hole; 9 to 1 likewise leaves
    // only 2 and 9.
    struct Case {
        int a, b, expected;
        const char* why;
    } cases[] = {
        {4, 7, 0, "both on the sub-hole 3 .. 8"},
        {10, 14, 0, "both on the sub-hole 9 .. 2"},
        {4, 11, -1, "across the bridge"},
        {3, 7, -1, "beside the bridge at both ends"},
        {9, 1, -1, "beside the bridge at both ends, other side"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filler.BoundarySpan(&P[c.a], &P[c.b]), c.expected) << c.why;

    // Two bridges: three sub-holes that close the hole together.
    filler.AddBridge(&P[10], &P[14]);
    ASSERT_EQ(filler.TriangulateHoleStage2(), 0);
    // The sub-holes are 3 .. 8 with 6 points, 11 .. 14 with 4, and 15 .. 2 with 9 and 10, again 6.
    // That gives 4 + 2 + 4 = 10 triangles, and two more for each bridge.
    EXPECT_EQ(filler.GetCurrentPatch()->GetNumTriangles(), 10 + 4) << "three sub-holes of 16 points, two bridges";
    ExpectClosedByPatch(filler, hole.host);
    filler.DeleteCurrentPatch();
}

TEST(FillHole2Manual, StepsWithoutTheirInputFail)
{
    MeshTestApp();
    SquareHole hole;
    CQNLFillHole2 filler;
    EXPECT_EQ(filler.TriangulateHole(nullptr, &hole.host), -1);
    EXPECT_EQ(filler.TriangulateHoleStage2(), -1);
    EXPECT_EQ(filler.RefinePatch(1.0f), -1);
    EXPECT_EQ(filler.FairPatch(), -1);
    filler.SetContext(&hole.boundary, &hole.host);
    EXPECT_EQ(filler.TriangulateHoleStage2(), -1) << "no bridge";
    ASSERT_EQ(filler.TriangulateHole(&hole.boundary, &hole.host), 0);
    CObjTriMesh* patch = filler.GetCurrentPatch();
    // A patch exists by now, so this failure comes from the zero argument and not from a missing
    // patch as above.
    EXPECT_EQ(filler.RefinePatch(0.0f), -1);
    EXPECT_EQ(filler.TriangulateHole(nullptr, &hole.host), -1);
    EXPECT_EQ(filler.GetCurrentPatch(), patch) << "a failed step leaves the patch";
    filler.DeleteCurrentPatch();

    // A boundary whose triangulation tables could not be held is refused before allocating.
    CObjPtCloud huge;
    // A table with one entry for each pair of points would need 400000 * 400000 = 1.6e11 entries.
    // The x values below keep all points distinct.
    huge.m_Points.resize(400000);
    for (size_t i = 0; i < huge.m_Points.size(); ++i)
        huge.m_Points[i].x = static_cast<float>(i);
    EXPECT_EQ(filler.TriangulateHole(&huge, &hole.host), -1);
    CObjTriMesh out;
    // The triangulation refuses the size itself as well, when called without the filler, and
    // leaves the output empty.
    EXPECT_EQ(CQNLMWTriangulation().Triangulate(&huge, &out, 7), -1);
    EXPECT_EQ(out.GetNumTriangles(), 0);
}

TEST(FillHole2Manual, PatchFilesReadBackAndForeignFilesAreRefused)
{
    MeshTestApp();
    SquareHole hole;
    CQNLFillHole2 filler;
    filler.SetContext(&hole.boundary, &hole.host);
    ASSERT_EQ(filler.TriangulateHole(&hole.boundary, &hole.host), 0);
    ASSERT_EQ(filler.RefinePatch(1.0f), 0);
    ASSERT_EQ(filler.FairPatch(), 0);
    CObjTriMesh* saved = filler.GetCurrentPatch();
    ASSERT_GT(saved->GetNumPoints(), 16) << "refinement added points";

    const std::string path = (TestTempDir("patch-files") / "hole.pat").string();
    // Clears what earlier tests recorded, so the dialog indices 0 and 1 below count from here.
    // Each answer must be queued before the call that opens its dialog.
    HeadlessUI().Reset();
    HeadlessUI().m_FileDialogAnswers.push_back({path});
    ASSERT_EQ(filler.SavePatch(3), 0);
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Patch f\xC3\xBCr Holefill speichern");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter, "Patch (*.pat)|*.pat|");
    EXPECT_FALSE(HeadlessUI().m_FileDialogs[0].open);
    const std::vector<char> good = ReadBytes(path);
    const size_t P = saved->m_Points.size(), T = saved->m_Triangles.size();
    // A point takes 32 bytes (six floats, state, colour) and a triangle 28 (three corners, three
    // normal components, flag). The other 20 bytes are three leading integers and 8 bytes after
    // the triangles.
    ASSERT_EQ(good.size(), 20 + 32 * P + 28 * T);

    // A second filler reads the file, so the saved patch stays alive for the comparison.
    CQNLFillHole2 reader;
    reader.SetContext(&hole.boundary, &hole.host);
    HeadlessUI().m_FileDialogAnswers.push_back({path});
    int stage = 0;
    ASSERT_EQ(reader.LoadPatch(stage), 0);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[1].title, "Patch f\xC3\xBCr Holefill laden");
    EXPECT_EQ(stage, 3);
    CObjTriMesh* loaded = reader.GetCurrentPatch();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_Points.size(), P);
    ASSERT_EQ(loaded->m_Triangles.size(), T);
    // Values are compared exactly, without a tolerance: the round trip must not change a single
    // one.
    for (size_t i = 0; i < P; ++i) {
        const CQNLPt &a = loaded->m_Points[i], &b = saved->m_Points[i];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz &&
                    a.state == b.state && a.colour == b.colour)
            << i;
    }
    for (size_t i = 0; i < T; ++i) {
        const CQNLMeshTri &a = loaded->m_Triangles[i], &b = saved->m_Triangles[i];
        EXPECT_TRUE(a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2] && a.nx == b.nx && a.ny == b.ny &&
                    a.nz == b.nz && a.flag == b.flag)
            << i;
    }
    // Cancel reads nothing.
    HeadlessUI().m_FileDialogAnswers.push_back({});
    EXPECT_EQ(reader.LoadPatch(stage), -1);
    EXPECT_EQ(reader.GetCurrentPatch(), loaded);

    // Damaged and foreign files: refused, the current patch and the stage untouched.
    int inner = -1;
    // Edges are numbered 3 * triangle + side, so e = 7 is side 1 of triangle 2. The loop stops at
    // the first edge with a neighbour, which is therefore no border edge.
    for (int e = 0; inner < 0; ++e)
        if (hole.host.GetEdges()->GetNeighbourIndex(e / 3, e % 3) >= 0)
            inner = e;
    // Stage, point count and triangle count lie at bytes 0, 4 and 8, so the points start at 12.
    // Within a point the state is at byte 24; it is -1 or the number of a border edge of the host.
    const size_t points = 12, triangles = 12 + 32 * P;
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
    } cases[] = {
        {"one byte short", [](std::vector<char>& b) { b.pop_back(); }},
        {"one byte long", [](std::vector<char>& b) { b.push_back(0); }},
        {"stage 1", [](std::vector<char>& b) { Put<int32_t>(b, 0, 1); }},
        {"stage 5", [](std::vector<char>& b) { Put<int32_t>(b, 0, 5); }},
        {"point count beyond the file", [](std::vector<char>& b) { Put<int32_t>(b, 4, 0x7FFFFFF0); }},
        {"negative triangle count", [](std::vector<char>& b) { Put<int32_t>(b, 8, -1); }},
        {"one point more than the file holds", [&](std::vector<char>& b) { Put<int32_t>(b, 4, int32_t(P + 1)); }},
        {"corner outside the points", [&](std::vector<char>& b) { Put<int32_t>(b, triangles, int32_t(P)); }},
        {"state of an inner edge", [&](std::vector<char>& b) { Put<int32_t>(b, points + 24, inner); }},
        {"state beyond the host", [&](std::vector<char>& b) { Put<int32_t>(b, points + 24, 3 * hole.host.GetNumTriangles()); }},
        {"state below -1", [&](std::vector<char>& b) { Put<int32_t>(b, points + 24, -2); }},
        {"empty file", [](std::vector<char>& b) { b.clear(); }},
        {"a patch without points or triangles",
         [](std::vector<char>& b) {
             // Zero points and triangles make exactly 20 bytes, and stage 3 is valid, so the size
             // and stage fit and only the emptiness is left to refuse.
             b.assign(20, 0);
             Put<int32_t>(b, 0, 3);
         }},
        {"a NaN coordinate", [&](std::vector<char>& b) { Put<float>(b, points + 4, std::nanf("")); }},
        {"an infinite coordinate", [&](std::vector<char>& b) { Put<float>(b, points + 8, -HUGE_VALF); }},
    };
    const std::string bad = (TestTempDir("patch-files") / "bad.pat").string();
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so only one thing is wrong at a time.
        std::vector<char> bytes = good;
        c.damage(bytes);
        WriteBytes(bad, bytes);
        // No case writes 7 into the file, so a 7 afterwards shows that the stage was not assigned.
        stage = 7;
        EXPECT_EQ(reader.ReadPatchFile(bad, stage), -1) << c.what;
        EXPECT_EQ(stage, 7) << c.what;
        EXPECT_EQ(reader.GetCurrentPatch(), loaded) << c.what;
    }
    EXPECT_EQ(reader.ReadPatchFile((TestTempDir("patch-files") / "missing.pat").string(), stage), -1);
    // The same file for another host (no border edge where the states point) is refused too.
    CQNLFillHole2 stranger;
    CObjTriMesh sphere;
    // The sphere is closed and has no border edge at all, while the file itself is the undamaged
    // one.
    MakeIcosphere(sphere, 3);
    stranger.SetContext(nullptr, &sphere);
    EXPECT_EQ(stranger.ReadPatchFile(path, stage), -1);
    EXPECT_EQ(stranger.GetCurrentPatch(), nullptr);
    reader.DeleteCurrentPatch();
    filler.DeleteCurrentPatch();
}
