// The out-of-core matching: point files written and read back, broken ones refused; the split
// of the merge file by x, also of fewer than five points; a run deletes only its own files; six
// shots of a real scan written as scan files give the cloud that 33213 gives of the same shots,
// and the failures leave the document and the scan files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "tests/scanmodules/PlenkShotFixture.h"
#include "tests/support/ScopedDataFolder.h"
#include "tests/support/MeshDeviation.h"

namespace fs = std::filesystem;

namespace {

// Checks the file-based matching from its point files up to the whole command 33351. The first
// tests write small files by hand and call the reader, the writer, the split and the deletion
// directly. The later ones let WriteScanFiles put six shots on disk, with small clouds in the
// document standing for them, and run the command on these. Each test works below its own folder,
// with the scan files in one subfolder and the runs' work folders in another, so a listing shows
// exactly what a run left behind.
CQNLPt Point(float x, int value)
{
    CQNLPt p;
    p.x = x, p.y = 2.0f * x, p.z = -x;
    // A normal of length one: 0.36 + 0.64 = 1.
    p.nx = 0.0f, p.ny = 0.6f, p.nz = 0.8f;
    p.state = value;
    // Different from the 0xC0C0C0 that points have after reading, so the test can see that the
    // colour is not stored.
    p.colour = 0x123456;
    return p;
}

std::vector<float> XsOf(const fs::path& path)
{
    CObjPtCloud cloud;
    std::vector<float> xs;
    // A file that cannot be read gives the same empty list as a file without points, so callers
    // that need the difference also check the file size.
    if (CPlenk_MainOOC::ReadPsc(path, &cloud) == 0)
        for (const CQNLPt& p : cloud.m_Points)
            xs.push_back(p.x);
    return xs;
}

class PlenkOutOfCore : public PlenkShotFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the data folder and the profile entry build on what
        // it sets up; TearDown goes in the reverse order.
        PlenkShotFixture::SetUp();
        // The runs' work folders go below the test's own data folder.
        m_pData = std::make_unique<CScopedDataFolder>(Dir() / "data");
        fs::create_directories(Scans());
        QnlProfile().WriteProfileString("Settings", "DataPath", Scans().string());
    }
    void TearDown() override
    {
        m_pData.reset();
        PlenkShotFixture::TearDown();
    }
    // The test's own folder, made (empty) on first use.
    const std::filesystem::path& Dir()
    {
        if (m_Dir.empty())
            m_Dir = TestTempDir("plenk-ooc-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        return m_Dir;
    }
    std::filesystem::path m_Dir;
    fs::path Scans() { return Dir() / "scans"; }
    // The files of a folder by name.
    static std::vector<std::string> FilesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error_code a folder that does not exist gives an empty list instead of an
        // exception. The check that the work folder is gone relies on this.
        for (const auto& entry : fs::directory_iterator(folder, ec))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted to be comparable with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The six shots as scan files scan_0.psc .. scan_5.psc and, in the document, a small cloud of
    // each (one point per 0.4 mm cube) whose scan id is the file's point count.
    bool WriteScanFiles(std::vector<CObjPtCloud*>& full)
    {
        // The full clouds are not put into the document here. The caller has to hand them to a
        // document or delete them.
        if (!MakeShots(plenk_scenes::kSixShots, full))
            return false;
        for (size_t i = 0; i < full.size(); ++i) {
            CObjPtCloud* small = plenk_scenes::WriteScanFile(Scans(), static_cast<int>(i), *full[i]);
            if (!small)
                return false;
            Doc().AddObject(nullptr, small, 0);
            m_Scans.push_back(small);
        }
        return true;
    }

    std::unique_ptr<CScopedDataFolder> m_pData;
};

} // namespace

TEST_F(PlenkOutOfCore, PointFilesRoundTripAndBrokenOnesAreRefused)
{
    CObjPtCloud cloud;
    for (int i = 0; i < 3; ++i)
        cloud.AddPoint(Point(static_cast<float>(i), 7 + i));
    const fs::path path = Dir() / "three.psc";
    ASSERT_EQ(CPlenk_MainOOC::WritePsc(path, &cloud), 0);
    // A point count of 4 bytes and 28 bytes a point, six floats and the state: 88 bytes for three
    // points.
    EXPECT_EQ(fs::file_size(path), 4u + 28u * 3u);

    CObjPtCloud read;
    // A point already in the target shows that reading appends and does not replace. Its x of 9 is
    // larger than those in the file.
    read.AddPoint(Point(9.0f, 1));
    ASSERT_EQ(CPlenk_MainOOC::ReadPsc(path, &read), 0);
    ASSERT_EQ(read.GetNumPoints(), 4) << "appended behind the point it had";
    for (int i = 0; i < 3; ++i) {
        const CQNLPt& p = read.m_Points[static_cast<size_t>(1 + i)];
        const CQNLPt q = Point(static_cast<float>(i), 7 + i);
        EXPECT_EQ(std::vector<float>({p.x, p.y, p.z, p.nx, p.ny, p.nz}), std::vector<float>({q.x, q.y, q.z, q.nx, q.ny, q.nz}));
        EXPECT_EQ(p.state, 7 + i);
        EXPECT_EQ(p.colour, 0xC0C0C0) << "the colour is not stored";
    }
    float box[6];
    read.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The largest x is that of the old point, so the box covers old and appended points together.
    EXPECT_EQ(box[1], 9.0f) << "ReadPsc recomputes the box";
    EXPECT_EQ(CPlenk_MainOOC::AppendPsc(path, &read), 0);
    EXPECT_EQ(read.GetNumPoints(), 7);

    // Files shorter than their header says, and files without a whole header.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int32_t negative = -1;
    // In turn: 87 of the 88 bytes, so the last point is cut; a count of 3 with no points behind
    // it; 3 bytes, less than a header; nothing at all; and a count of -1.
    const std::string cases[] = {bytes.substr(0, bytes.size() - 1), bytes.substr(0, 4), bytes.substr(0, 3), "",
                                 std::string(reinterpret_cast<const char*>(&negative), 4)};
    for (const std::string& broken : cases) {
        SCOPED_TRACE(broken.size());
        std::ofstream(Dir() / "broken.psc", std::ios::binary) << broken;
        // The one point in the target must still be alone after both calls, so a reader may not
        // append the whole points of a broken file before it refuses it.
        CObjPtCloud target;
        target.AddPoint(Point(1.0f, 1));
        EXPECT_EQ(CPlenk_MainOOC::ReadPsc(Dir() / "broken.psc", &target), -1);
        EXPECT_EQ(CPlenk_MainOOC::AppendPsc(Dir() / "broken.psc", &target), -1);
        EXPECT_EQ(target.GetNumPoints(), 1) << "nothing appended";
    }
    EXPECT_EQ(CPlenk_MainOOC::ReadPsc(Dir() / "missing.psc", &read), -1);
    // The writer does not create a missing folder but reports failure.
    EXPECT_EQ(CPlenk_MainOOC::WritePsc(Dir() / "no folder" / "x.psc", &cloud), -1);
}

TEST_F(PlenkOutOfCore, TheSplitCutsByXIntoFifthsAndFewerThanFivePointsGoToTheLastFile)
{
    struct Case {
        std::vector<float> xs;
        std::vector<std::vector<float>> parts;
    };
    // In the first case 12 points give 2 for each file and the last one takes the remaining 4, x 8
    // to 11. Inside a file the order of the merge file is kept, so 3 stands before 2. Three points
    // divided by 5 give 0 for the first four files, and all of them land in the last.
    const Case cases[] = {
        // d = 2: the boundaries are x 2, 4, 6, 8; a point on one goes up; each file in point order.
        {{11, 3, 0, 8, 5, 1, 10, 2, 7, 4, 9, 6}, {{0, 1}, {3, 2}, {5, 4}, {7, 6}, {11, 8, 10, 9}}},
        {{5, 2, 9}, {{}, {}, {}, {}, {5, 2, 9}}},
        {{4}, {{}, {}, {}, {}, {4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xs.size());
        CPlenk_MainOOC ooc;
        ASSERT_TRUE(ooc.MakeWorkFolder());
        CObjPtCloud merge;
        for (float x : c.xs)
            merge.AddPoint(Point(x, 3));
        // The split reads the merge file from the run's own work folder, so it has to be written
        // there first.
        ASSERT_EQ(CPlenk_MainOOC::WritePsc(CPlenk_MainOOC::PscPath(ooc.GetWorkFolder(), "merge"), &merge), 0);
        std::vector<CPlenk_MainOOC::CoordIdx> records;
        // Five files are reported even when four of them hold no points.
        ASSERT_EQ(ooc.SplitMergeFile(records), 5);
        EXPECT_EQ(records.size(), c.xs.size());
        for (int k = 0; k < 5; ++k) {
            const fs::path part = CPlenk_MainOOC::PscPath(ooc.GetWorkFolder(), "merge", k);
            EXPECT_EQ(XsOf(part), c.parts[static_cast<size_t>(k)]) << k;
            // This tells an empty part from a missing one: a part without points still has its
            // 4-byte count.
            EXPECT_EQ(fs::file_size(part), 4u + 28u * c.parts[static_cast<size_t>(k)].size());
        }
        EXPECT_TRUE(m_pLog->Has("Split " + std::to_string(c.xs.size()) + " points into 5 files\n"));
    }
    // A merge file without points, and none at all.
    CPlenk_MainOOC ooc;
    ASSERT_TRUE(ooc.MakeWorkFolder());
    std::vector<CPlenk_MainOOC::CoordIdx> records;
    // The new work folder has no merge file yet; further down a merge file with a count of 0 is
    // refused in the same way.
    EXPECT_EQ(ooc.SplitMergeFile(records), -1);
    CObjPtCloud none;
    ASSERT_EQ(CPlenk_MainOOC::WritePsc(CPlenk_MainOOC::PscPath(ooc.GetWorkFolder(), "merge"), &none), 0);
    EXPECT_EQ(ooc.SplitMergeFile(records), -1);
    // The sort record starts as (0, -1).
    const CPlenk_MainOOC::CoordIdx fresh;
    EXPECT_EQ(fresh.coordinate, 0.0f);
    EXPECT_EQ(fresh.index, -1);
}

TEST_F(PlenkOutOfCore, ARunDeletesOnlyTheFilesItWrote)
{
    CPlenk_MainOOC first, second;
    ASSERT_TRUE(first.MakeWorkFolder());
    ASSERT_TRUE(second.MakeWorkFolder());
    EXPECT_NE(first.GetWorkFolder(), second.GetWorkFolder());
    CObjPtCloud merge;
    for (int i = 0; i < 10; ++i)
        merge.AddPoint(Point(static_cast<float>(i), 2));
    // Both runs now hold merge.psc and merge_0.psc to merge_4.psc under the same names, so six
    // files each, and the folder and each run's own list keep them apart.
    for (CPlenk_MainOOC* run : {&first, &second}) {
        ASSERT_EQ(CPlenk_MainOOC::WritePsc(CPlenk_MainOOC::PscPath(run->GetWorkFolder(), "merge"), &merge), 0);
        std::vector<CPlenk_MainOOC::CoordIdx> records;
        ASSERT_EQ(run->SplitMergeFile(records), 5);
    }
    // A file of the same pattern that the run did not write stays.
    std::ofstream(first.GetWorkFolder() / "merge_9.psc") << "foreign";
    // The pattern fits seven names in this folder, but two of them, merge.psc and merge_9.psc,
    // were not written by the run itself: the test made them. That leaves the five parts.
    EXPECT_EQ(first.DeleteFiles("merge*.psc"), 5);
    EXPECT_TRUE(m_pLog->Has("Deleted 5 files with parameter merge*.psc\n"));
    EXPECT_EQ(FilesIn(first.GetWorkFolder()), (std::vector<std::string>{"merge.psc", "merge_9.psc"}));
    EXPECT_EQ(FilesIn(second.GetWorkFolder()).size(), 6u) << "another run's files stay";
    EXPECT_EQ(first.DeleteFiles("merge*.psc"), 0) << "deleted files are forgotten";
}

TEST_F(PlenkOutOfCore, SixShotsAsScanFilesGiveTheCloudOfTheInMemoryMatching)
{
    std::vector<CObjPtCloud*> full;
    if (!WriteScanFiles(full))
        GTEST_SKIP() << "the shared scans are not available";
    // This cloud is not part of the selection and has to survive the command.
    auto* other = new CObjPtCloud;
    other->AddPoint(Point(1.0f, 1));
    Doc().AddObject(nullptr, other, 0);

    RunOn(33351, m_Scans);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << m_pLog->Text().substr(m_pLog->Text().size() > 3000 ? m_pLog->Text().size() - 3000 : 0);
    EXPECT_EQ(Objects(), std::vector<CQNLObject*>{other}) << "only the selected scans leave the document";
    std::vector<std::string> expected = {"fincloud.psc"};
    for (int i = 0; i < 6; ++i)
        expected.push_back("scan_" + std::to_string(i) + ".psc");
    EXPECT_EQ(FilesIn(Scans()), expected) << "the scan files stay";
    EXPECT_TRUE(FilesIn(Dir() / "data" / "Tarvok Systems" / "work").empty()) << "the work folder is gone";
    for (const char* line : {"Split ", " points into 5 files\n", "Deleted 1 files with parameter merge.psc\n",
                             "Deleted 5 files with parameter merge*.psc\n", "Deleted 5 files with parameter part*.psc\n",
                             "*** Filtering:\n", "Sample radius: 1.000000 * ", "No smoothing\n\n"})
        EXPECT_TRUE(m_pLog->Has(line)) << line;
    CObjPtCloud outOfCore;
    ASSERT_EQ(CPlenk_MainOOC::ReadPsc(Scans() / "fincloud.psc", &outOfCore), 0);
    // Measured before the second run, so both results are compared with the same scanned surface.
    const MeshDeviationFigures outside = DeviationOf(outOfCore.m_Points, m_Scan);

    // The same shots matched in memory through 33213.
    Doc().DeleteAllObjects();
    std::vector<CQNLObject*> shots(full.begin(), full.end());
    // The full clouds pass to the document here, which is why this test does not delete them.
    for (CObjPtCloud* shot : full)
        Doc().AddObject(nullptr, shot, 0);
    RunOn(33213, shots);
    ASSERT_EQ(Objects().size(), 1u);
    auto* inMemory = static_cast<CObjPtCloud*>(Objects()[0]);
    const MeshDeviationFigures inside = DeviationOf(inMemory->m_Points, m_Scan);
    // On the surface as closely as the cloud made in memory.
    EXPECT_LT(outside.mean, 0.01);
    // The limit depends on the in-memory result, because the largest distance varies with the
    // merging; the file-based run may be at most 0.01 mm worse.
    EXPECT_LE(outside.max, inside.max + 0.01f) << "in memory " << inside.max;
    const double ratio = static_cast<double>(outOfCore.GetNumPoints()) / inMemory->GetNumPoints();
    EXPECT_GT(ratio, 0.9);
    EXPECT_LT(ratio, 1.1);
    // Nearly every point of one cloud has a point of the other within a sample distance.
    const float d = inMemory->GetAvgPointDistance();
    // The cell size is twice the search distance d, and the grid has to exist before the
    // nearest-point queries.
    inMemory->BuildGrid(2.0f * d);
    int near = 0;
    for (const CQNLPt& p : outOfCore.m_Points)
        if (inMemory->GetGrid()->FindNearestPoint(p.x, p.y, p.z, d))
            ++near;
    // Of 1000 points more than 970 need a neighbour. This looks in one direction, from the
    // file-based cloud to the other; the ratio of the counts above keeps a cloud that covers just
    // a part from passing.
    EXPECT_GT(near, 0.97 * outOfCore.GetNumPoints()) << "of " << outOfCore.GetNumPoints();
}

TEST_F(PlenkOutOfCore, FailuresSayErrorMatchingObjectsAndKeepTheScans)
{
    std::vector<CObjPtCloud*> full;
    if (!WriteScanFiles(full))
        GTEST_SKIP() << "the shared scans are not available";
    // The command works from the files and the small clouds, so the full clouds are released as
    // soon as they are written.
    for (CObjPtCloud* shot : full)
        delete shot;
    const std::vector<CQNLObject*> all = Objects();
    struct Case {
        const char* what;
        // Each case breaks one condition and repairs it afterwards, so the next case starts from a
        // working setup and fails for its own reason.
        std::function<void()> spoil, mend;
    };
    // The file is moved out of the scan folder, not renamed inside it, so it cannot be found there
    // under another name.
    const fs::path third = CPlenk_MainOOC::PscPath(Scans(), "scan", 2), aside = Dir() / "aside.psc";
    const Case cases[] = {
        {"a missing scan file", [&] { fs::rename(third, aside); }, [&] { fs::rename(aside, third); }},
        {"a scan id that is not the file's count", [&] { m_Scans[1]->m_nScanId += 1; }, [&] { m_Scans[1]->m_nScanId -= 1; }},
        {"a single scan", [] {}, [] {}},
        {"no merge radius", [&] { m_Options.MergeRadius = 0.0f; }, [&] { m_Options.MergeRadius = 0.11f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUI().Reset();
        c.spoil();
        RunOn(33351, std::string(c.what) == "a single scan" ? std::vector<CQNLObject*>{m_Scans[0]} : m_Scans);
        // The repair has to come before the checks: in the first case the folder holds five files
        // until the missing one is back. A final cloud written in spite of the failure would make
        // seven.
        c.mend();
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error matching objects"});
        EXPECT_EQ(Objects(), all);
        EXPECT_EQ(FilesIn(Scans()).size(), 6u) << "the scan files stay, no final cloud";
    }
}
