// The alignment of stump scans into the jaw scans: the ".aln" reader's accepted and refused
// files; two stumps cut out of shots of a real scan and moved by known transforms land on the
// scanned surface through 33392 (as clouds) and 33391 (merged); the failures change nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_JawAlign.h"
#include "tests/scanmodules/PlenkShotFixture.h"
#include "tests/support/MeshDeviation.h"

using plenk_scenes::AlignmentText;

namespace {

// Runs the staged commands 33391 and 33392 end to end with scripted user input. MakeScene puts the
// jaw and stump clouds into the document and keeps their alignment entries, AnswerAlignment writes
// such entries to a file and queues its path, and RunStaged starts the command and picks the
// stumps. The path has to be queued before the command runs, because the file dialog takes its
// answer from that queue. Results are measured against m_Scan, the mesh the scene was made from,
// so Deviation needs a successful MakeScene first.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // reader opens the file. Opening truncates, so a name used again keeps nothing of the earlier
    // text.
    std::ofstream(path) << text;
}

class PlenkJawAlign : public PlenkShotFixture {
protected:
    // The test's own folder, made (empty) on first use.
    const std::filesystem::path& Dir()
    {
        // The test's name is part of the folder name, which keeps the tests from sharing files. It
        // is asked for on first use because current_test_info() is null outside a running test.
        if (m_Dir.empty())
            m_Dir = TestTempDir("plenk-jaw-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        return m_Dir;
    }
    std::filesystem::path m_Dir;
    // The alignment file the user picks in the next file dialog.
    void AnswerAlignment(const std::string& text)
    {
        const std::filesystem::path path = Dir() / "stumps.aln";
        WriteText(path, text);
        // One dialog answer is a list of paths, here with a single file. A test that queues no
        // answer gets the Cancel case.
        HeadlessUI().m_FileDialogAnswers.push_back({path.string()});
    }

    // The stump scene of the scan in the document (m_Jaws, m_Stumps, m_Entries).
    bool MakeScene()
    {
        // The error_code overload makes an unreadable path count as absent instead of throwing, so
        // the test is skipped rather than failed.
        std::error_code ec;
        if (!std::filesystem::exists(SharedDataPath("dental/upper_ios_100k.stl"), ec))
            return false;
        ReadScan("upper_ios_100k.stl", m_Scan);
        const plenk_scenes::CStumpScene scene = plenk_scenes::StumpScene(m_Scan);
        for (CObjPtCloud* jaw : scene.jaws) {
            Doc().AddObject(nullptr, jaw, 0);
            m_Jaws.push_back(jaw);
        }
        for (CObjPtCloud* stump : scene.stumps) {
            Doc().AddObject(nullptr, stump, 0);
            m_Stumps.push_back(stump);
        }
        m_Entries = scene.entries;
        return true;
    }
    // Runs a staged command: the jaw scans in stage 1, the stump scans chosen in stage 2.
    void RunStaged(int command, const std::vector<CQNLObject*>& stumps)
    {
        RunOn(command, m_Jaws);
        // A command may end before it asks for the stumps. The check lets the caller go on to its
        // messages and document then, instead of choosing in a dialog that is not open.
        if (CObjectSelectionDlg::GetOpenDialog())
            Choose("Select Stump Scans", stumps);
    }
    // The largest distance of the points from the scanned surface.
    float Deviation(const CObjPtCloud& cloud) { return DeviationOf(cloud.m_Points, m_Scan).max; }

    std::vector<CQNLObject*> m_Jaws, m_Stumps;
    // Four values per stump in the order GlobalX, GlobalY, FineX, FineY, so the second stump
    // starts at index 4.
    std::vector<float> m_Entries;
};

} // namespace

TEST_F(PlenkJawAlign, AlignmentFilesAreReadAsProfilesAndIncompleteOnesAreRefused)
{
    struct Case {
        const char* what;
        std::string text;
        int result;
        std::vector<float> entries;
    };
    // The first case mixes upper and lower case and leaves a space and a tab behind values; 3e1
    // reads as 30. The count of 2000000000 comes with a single object and must be refused at the
    // missing second one: four floats for each announced object would take 32 GB if the list were
    // sized from the count.
    const Case cases[] = {
        {"names ignore case, values trimmed", "[general]\nnumobj = 1 \n[OBJECT1]\nglobalx= 1.5\nGlobalY=-2\t\nFineX=3e1\nFINEY=4\n",
         0, {1.5f, -2.0f, 30.0f, 4.0f}},
        {"no stumps", "[General]\nNumObj=0\n", 0, {}},
        {"FineY missing in the second object", "[General]\nNumObj=2\n[Object1]\nGlobalX=1\nGlobalY=2\nFineX=3\nFineY=4\n"
                                               "[Object2]\nGlobalX=1\nGlobalY=2\nFineX=3\n", -1, {}},
        {"an empty key", "[General]\nNumObj=1\n[Object1]\nGlobalX=\nGlobalY=2\nFineX=3\nFineY=4\n", -1, {}},
        {"a word for a number", "[General]\nNumObj=1\n[Object1]\nGlobalX=left\nGlobalY=2\nFineX=3\nFineY=4\n", -1, {}},
        {"NumObj missing", "[General]\nCount=1\n", -1, {}},
        {"NumObj negative", "[General]\nNumObj=-3\n", -1, {}},
        {"NumObj huge", "[General]\nNumObj=2000000000\n[Object1]\nGlobalX=1\nGlobalY=2\nFineX=3\nFineY=4\n", -1, {}},
        {"NumObj beyond int", "[General]\nNumObj=99999999999999999999\n", -1, {}},
    };
    // One reader serves all cases, so a refused file must not influence the next read.
    CPlenk_JawAlign align;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(Dir() / "case.aln", c.text);
        // The 9 shows both outcomes: an accepted file has to replace it, even by an empty list
        // when NumObj is 0, and a refused one has to leave it.
        std::vector<float> entries = {9.0f};
        EXPECT_EQ(align.ReadAlignmentFile((Dir() / "case.aln").string(), entries), c.result);
        if (c.result == 0)
            EXPECT_EQ(entries, c.entries);
        else
            EXPECT_EQ(entries, std::vector<float>{9.0f}) << "a refused file leaves the entries";
    }
    std::vector<float> entries;
    EXPECT_EQ(align.ReadAlignmentFile((Dir() / "missing.aln").string(), entries), -1);

    // The dialog: its title, filter and start folder; Cancel ends silently.
    QnlProfile().WriteProfileString("Settings", "DataPath", Dir().string());
    // No answer is queued, so the dialog ends as Cancel. DataPath has to be written before this
    // call to appear as the start folder.
    EXPECT_EQ(align.ReadAlignmentInfo(entries), -1);
    ASSERT_EQ(HeadlessUI().m_FileDialogs.size(), 1u);
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].title, "Read Alignment Information");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].filter, "Alignment Info (*.aln)|*.aln|");
    EXPECT_EQ(HeadlessUI().m_FileDialogs[0].folder, Dir().string());
}

TEST_F(PlenkJawAlign, StumpsCutFromTheScanLandOnTheJawAsCloudsAndUndoBringsTheScansBack)
{
    if (!MakeScene())
        GTEST_SKIP() << "the shared scans are not available";
    AnswerAlignment(AlignmentText(m_Entries));
    RunStaged(33392, m_Stumps);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty()) << m_pLog->Text();
    const std::vector<CObjPtCloud*> aligned = CloudsIn("Jaw Aligned");
    // The checks below index 0 to 3, so a wrong count has to end the test here.
    ASSERT_EQ(aligned.size(), 4u);
    EXPECT_EQ(Objects().size(), 4u) << "the jaw scans replaced, the stump scans removed";
    EXPECT_EQ(aligned[0]->GetName(), "jaw 0");
    EXPECT_EQ(aligned[1]->GetName(), "jaw 1");
    for (int s = 0; s < 2; ++s) {
        // The two jaw scans come first, so s = 0 reads aligned[2], which is named "Stump 1".
        const CObjPtCloud& stump = *aligned[2 + s];
        EXPECT_EQ(stump.GetName(), "Stump " + std::to_string(s + 1));
        EXPECT_GT(stump.GetNumPoints(), 100);
        // The limit is on the largest distance, so a single point 0.05 mm off fails the stump even
        // when the mean is small.
        EXPECT_LT(Deviation(stump), 0.05f) << "stump " << s << " mean " << DeviationOf(stump.m_Points, m_Scan).mean;
    }
    EXPECT_LT(Deviation(*aligned[1]), 0.05f) << "the second jaw scan is matched onto the first";
    EXPECT_TRUE(m_pLog->Has("Split Stumpscan: "));
    EXPECT_TRUE(m_pLog->Has("Jaw Alignment"));
    EXPECT_EQ(UndoText(), "Undo Jaw Alignment\tCtrl+Z");
    Doc().OnUndo();
    std::vector<CQNLObject*> back = Objects();
    // Pointers are compared, so undo has to bring back the same objects in their old order, not
    // equal copies.
    EXPECT_EQ(back, (std::vector<CQNLObject*>{m_Jaws[0], m_Jaws[1], m_Stumps[0], m_Stumps[1]}));
}

TEST_F(PlenkJawAlign, JawAlignmentMergesJawAndStumpsIntoOneCloudOnTheSurface)
{
    if (!MakeScene())
        GTEST_SKIP() << "the shared scans are not available";
    AnswerAlignment(AlignmentText(m_Entries));
    RunStaged(33391, m_Stumps);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    ASSERT_EQ(Objects().size(), 1u) << "every scan of both selections is deleted";
    // The checked cast turns a result of another type into a null pointer, which the next line
    // reports.
    const auto* merged = dynamic_cast<CObjPtCloud*>(Objects()[0]);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetGroupName(), "Jaw Aligned");
    // Merging averages stump and jaw points along the cusps' edges: the mean stays on the
    // surface, single points may stand a little off it.
    const MeshDeviationFigures deviation = DeviationOf(merged->m_Points, m_Scan);
    EXPECT_LT(deviation.mean, 0.02);
    EXPECT_LT(deviation.max, 0.1f);
    for (const char* line : {"*** ExecuteJawAlignment ***\n", "Real MergeRadius: 0.10000\niSmoothing: 0\n",
                             "*** Merging:\n", "*** Sampling:\n", "No smoothing\n\n"})
        EXPECT_TRUE(m_pLog->Has(line)) << line;
    // Unlike 33392, the merging command leaves no undo step, so OnUndo must not touch the merged
    // cloud.
    Doc().OnUndo();
    EXPECT_EQ(Objects().size(), 1u) << "nothing to undo";
}

TEST_F(PlenkJawAlign, FailuresSayJawAlignmentFailedAndLeaveTheDocument)
{
    if (!MakeScene())
        GTEST_SKIP() << "the shared scans are not available";
    const std::vector<CQNLObject*> all = Objects();
    // The second jaw scan is the one that gets matched onto the first, so a half-done alignment
    // would show in its points. The point is copied because the cloud could change in place.
    const CQNLPt firstBefore = static_cast<CObjPtCloud*>(m_Jaws[1])->m_Points[50];
    struct Case {
        const char* what;
        int command;
        std::vector<CQNLObject*> jaws, stumps;
        std::vector<float> entries;
    };
    std::vector<float> outside = m_Entries;
    outside[0] += 500.0f; // no jaw point near the first stump's global position
    const Case cases[] = {
        {"a single jaw scan", 33392, {m_Jaws[0]}, m_Stumps, m_Entries},
        {"a single stump scan", 33391, m_Jaws, {m_Stumps[0]}, m_Entries},
        {"a global position outside the jaw", 33392, m_Jaws, m_Stumps, outside},
        {"a global position outside the jaw", 33391, m_Jaws, m_Stumps, outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.command));
        // The message check below compares the whole list, so messages of the previous case must
        // be gone.
        HeadlessUI().Reset();
        AnswerAlignment(AlignmentText(c.entries));
        const std::vector<CQNLObject*> jaws = m_Jaws;
        // RunStaged reads the jaw selection from m_Jaws, so the case's list is swapped in for the
        // run. It has to be restored before the checks: they read m_Jaws[1], which the case with a
        // single jaw scan does not have.
        m_Jaws = c.jaws;
        RunStaged(c.command, c.stumps);
        m_Jaws = jaws;
        EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Jaw Alignment failed"});
        EXPECT_EQ(Objects(), all);
        EXPECT_EQ(static_cast<CObjPtCloud*>(m_Jaws[1])->m_Points[50].x, firstBefore.x);
    }
    // Cancel in the file dialog, and an incomplete file: silent ends.
    HeadlessUI().Reset();
    RunStaged(33391, m_Stumps);
    // NumObj announces one object but the file has no Object1 section, so the reader refuses it
    // and the command ends without a message.
    AnswerAlignment("[General]\nNumObj=1\n");
    RunStaged(33392, m_Stumps);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    EXPECT_EQ(Objects(), all);
}

TEST_F(PlenkJawAlign, NoStumpsReplacesTheJawScansAndDropsTheStumpScans)
{
    if (!MakeScene())
        GTEST_SKIP() << "the shared scans are not available";
    // A count of 0 is a valid file, so the run goes on with the jaw scans alone: four objects
    // become two, and the second jaw scan is still matched onto the first.
    AnswerAlignment("[General]\nNumObj=0\n");
    RunStaged(33392, m_Stumps);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
    const std::vector<CObjPtCloud*> aligned = CloudsIn("Jaw Aligned");
    ASSERT_EQ(aligned.size(), 2u);
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_LT(Deviation(*aligned[1]), 0.05f);
}
