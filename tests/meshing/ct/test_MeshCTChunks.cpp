// The chunked builds of the slice-wise CT mesher: a binary STL streamed in several chunks that
// reads back as one closed surface, its header and count, a failed file leaving nothing behind,
// the reduced mesh made of welded chunks, and ESC stopping both with nothing left.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "ct/CQNLCTImageStack.h"
#include "meshing/ct/CQNLMeshCT.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/CtVolumes.h"
#include "tests/support/ScriptedEsc.h"

namespace fs = std::filesystem;
using namespace ct_volume;

namespace {

// Runs the chunked builds on one sphere model that SetUp writes to a directory of its own and
// opens as a stack, and TearDown deletes with all output. Init binds a mesher to a mesh and the
// full slice range; tests that need a failing read call the mesher's own Init with a range past
// the stack. The unchunked BuildMesh gives the triangle count that streamed and reduced results
// are measured against. Triangle limits far above that count cover the case of a single chunk.
class MeshCTChunks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's files.
        m_Dir = fs::temp_directory_path() / ("qnl_meshctchunks_" + std::to_string(::getpid()));
        fs::create_directories(m_Dir);
        WriteBytes(m_Dir / "sphere.rek", RekBytes(MakeSphere(24, 8, 8.0f), 1000, 1000));
        ASSERT_EQ(m_Stack.OpenVoxelFile(m_Dir / "sphere.rek", CQNLCTImageStack::kRawSlices), 0);
        m_Stack.SetIsoLevel(0.5f);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    void Init(CQNLMeshCT& mesher, CObjTriMesh& mesh)
    {
        // The last slice is inclusive, 23 for 24 slices. Sides and ends are not closed: the sphere
        // of radius 8 about 11.5 spans 3.5 to 19.5, so its surface closes inside the volume.
        mesher.Init(&m_Stack, &mesh, 0, 23, 0, 0, 0, 1, 1, 1, 0, 0);
    }
    static std::vector<char> Bytes(const fs::path& path)
    {
        // A file that cannot be opened gives an empty vector, not an error.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_Dir;
    CQNLCTImageStack m_Stack;
};

TEST_F(MeshCTChunks, StreamedSTLHasPaddedHeaderExactCountAndReadsBackClosed)
{
    CObjTriMesh whole;
    {
        CQNLMeshCT mesher;
        Init(mesher, whole);
        ASSERT_EQ(mesher.BuildMesh(), 0);
    }
    struct Case { int limit; bool severalChunks; };
    for (Case c : {Case{1000, true}, Case{10000000, false}}) {
        SCOPED_TRACE(c.limit);
        const fs::path path = m_Dir / "out.stl";
        CObjTriMesh buffer;
        CQNLMeshCT mesher;
        Init(mesher, buffer);
        ASSERT_EQ(mesher.BuildMeshToSTL(c.limit, path.string()), 0);
        // The buffer keeps only the last chunk.
        EXPECT_EQ(buffer.GetNumTriangles() < whole.GetNumTriangles(), c.severalChunks);
        const std::vector<char> bytes = Bytes(path);
        // 80 header bytes and a 4-byte count come before the triangles; stopping here keeps the
        // reads below inside the buffer.
        ASSERT_GE(bytes.size(), 84u);
        std::string header(path.string());
        // Pads a short path with blanks and cuts a long one, so the expected header has 80
        // characters either way.
        header.resize(80, ' ');
        EXPECT_EQ(std::string(bytes.data(), 80), header);
        uint32_t count = 0;
        std::memcpy(&count, bytes.data() + 80, 4);
        // A triangle takes 50 bytes: twelve floats and a 2-byte attribute. A count of 1000 would
        // mean 50084 bytes.
        EXPECT_EQ(bytes.size(), 84u + 50u * count);
        EXPECT_EQ(int(count), whole.GetNumTriangles()) << "every pair meshed once";
        EXPECT_FALSE(fs::exists(m_Dir / "out.stl.part"));

        CObjTriMesh back;
        // Binary STL repeats the corner coordinates in every triangle, so a closed result also
        // needs corners written by different chunks to meet again on reading.
        ASSERT_EQ(CQNLImportData(1).ReadSTL(path.string(), &back), 0);
        const SurfaceReport report = InspectSurface(back);
        EXPECT_EQ(report.edges.open, 0);
        EXPECT_EQ(report.edges.nonManifold, 0);
        EXPECT_EQ(report.euler, 2);
    }
}

TEST_F(MeshCTChunks, AFileThatCannotBeWrittenOrASliceThatFailsLeavesNoFile)
{
    CObjTriMesh buffer;
    {
        CQNLMeshCT mesher;
        Init(mesher, buffer);
        EXPECT_EQ(mesher.BuildMeshToSTL(1000, (m_Dir / "missing" / "out.stl").string()), -1);
        EXPECT_FALSE(fs::exists(m_Dir / "missing"));
    }
    // Slices beyond the stack cannot be read: the run fails and the earlier file stays as it was.
    const fs::path path = m_Dir / "kept.stl";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the mesher starts.
    std::ofstream(path) << "old";
    CQNLMeshCT mesher;
    // The stack ends at slice 23, so the walk fails only after it has meshed valid pairs.
    mesher.Init(&m_Stack, &buffer, 0, 40, 0, 0, 0, 1, 1, 1, 0, 0);
    EXPECT_EQ(mesher.BuildMeshToSTL(1000, path.string()), -1);
    EXPECT_EQ(Bytes(path), std::vector<char>({'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(m_Dir / "kept.stl.part"));
}

TEST_F(MeshCTChunks, ReducedMeshOfSeveralChunksIsOneSmallerSurfaceOnTheSphere)
{
    CObjTriMesh whole;
    {
        CQNLMeshCT mesher;
        Init(mesher, whole);
        ASSERT_EQ(mesher.BuildMesh(), 0);
    }
    for (int limit : {500, 10000000}) {
        SCOPED_TRACE(limit);
        CObjTriMesh reduced;
        CQNLMeshCT mesher;
        Init(mesher, reduced);
        ASSERT_EQ(mesher.BuildReducedMesh(limit, 0, 0.0125f, 0.05f), 0);
        EXPECT_GT(reduced.GetNumTriangles(), 100);
        EXPECT_LT(reduced.GetNumTriangles(), whole.GetNumTriangles());
        // Middle of the voxel indices, (24 - 1) / 2, which is in mm at 1 mm voxels.
        const float centre = 11.5f;
        for (const CQNLPt& p : reduced.m_Points)
            ASSERT_LT(std::fabs(SphereDistance(p.x, p.y, p.z, centre, centre, centre, 8.0f)), 0.6f);
        const SurfaceReport report = InspectSurface(reduced);
        // An open edge here would mean that two chunks were reduced differently along their common
        // border or not welded there.
        EXPECT_EQ(report.edges.open, 0);
        EXPECT_EQ(report.edges.nonManifold, 0);
        EXPECT_EQ(report.euler, 2);
    }
    // A failed slice leaves the output as it was.
    CObjTriMesh untouched;
    CQNLMeshCT mesher;
    mesher.Init(&m_Stack, &untouched, 0, 40, 0, 0, 0, 1, 1, 1, 0, 0);
    EXPECT_EQ(mesher.BuildReducedMesh(500, 0, 0.0125f, 0.05f), -1);
    EXPECT_EQ(untouched.GetNumTriangles(), 0);
}

TEST_F(MeshCTChunks, EscAfterSomeChunksStopsBothBuildsWithNothingLeft)
{
    // Chunks of 300 triangles: ESC at the 12th slice pair, after the first chunks were flushed.
    const fs::path path = m_Dir / "stopped.stl";
    for (bool streamed : {true, false}) {
        SCOPED_TRACE(streamed);
        int wholeRun = 0;
        {
            CScriptedEsc none(-1);
            CObjTriMesh output;
            CQNLMeshCT mesher;
            Init(mesher, output);
            ASSERT_EQ(streamed ? mesher.BuildMeshToSTL(300, path.string()) : mesher.BuildReducedMesh(300, 0, 0.0125f, 0.05f), 0);
            // Pump calls of an uninterrupted run, the measure for how early the stopped run ends.
            wholeRun = none.m_UI.m_PumpCalls;
            // Without this the finished file would still be there when the stopped run is checked
            // for leaving none. In the reduced case there is no file, and remove just returns
            // false.
            fs::remove(path);
        }
        CScriptedEsc esc(12);
        CObjTriMesh output;
        // One triangle beforehand tells an output left alone from one that was emptied.
        output.m_Points = {CQNLPt(0, 0, 0), CQNLPt(1, 0, 0), CQNLPt(0, 1, 0)};
        CQNLMeshTri first;
        first.v[1] = 1;
        first.v[2] = 2;
        output.AddTriangle(first);
        CQNLMeshCT mesher;
        Init(mesher, output);
        if (streamed) {
            EXPECT_EQ(mesher.BuildMeshToSTL(300, path.string()), kQnlStopped);
            EXPECT_FALSE(fs::exists(path));
            EXPECT_FALSE(fs::exists(m_Dir / "stopped.stl.part"));
        } else {
            EXPECT_EQ(mesher.BuildReducedMesh(300, 0, 0.0125f, 0.05f), kQnlStopped);
            EXPECT_EQ(output.GetNumTriangles(), 1) << "the output as it was";
        }
        // 24 slices make 23 pairs, so ESC at the 12th leaves eleven unwalked; the margin of five
        // allows for some calls outside the walk.
        EXPECT_LT(esc.m_UI.m_PumpCalls, wholeRun - 5) << "the walk ended at the pair that saw ESC";
        // Calling back() on an empty vector is undefined, so the test stops here if no progress
        // was shown.
        ASSERT_FALSE(esc.m_UI.m_Progress.empty());
        EXPECT_EQ(esc.m_UI.m_Progress.back(), 0) << "the bar emptied";
    }
}

} // namespace
