/*
 * Checks services that other code relies on when it runs without a window system: scripted answers
 * to message boxes and file dialogs, the program's strings by id, and files on disk or in memory.
 * The user interface is one shared object, so its test resets it before and after use.
 */
#include <gtest/gtest.h>

#include "platform/CQNLStringTable.h"
#include "platform/CFile.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/support/TestSupport.h"

TEST(HeadlessUI, ScriptedAnswersAndRecords)
{
    HeadlessUI().Reset();
    HeadlessUI().m_Answers = {IDNO};
    EXPECT_EQ(AfxMessageBox("Save order?", MB_YESNO), IDNO);
    // The one scripted answer is used up, so the boxes fall back to OK, or to Yes where that is
    // offered.
    EXPECT_EQ(AfxMessageBox("Done"), IDOK);
    EXPECT_EQ(AfxMessageBox("Continue?", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(HeadlessUI().m_Messages, (std::vector<std::string>{"Save order?", "Done", "Continue?"}));

    QnlUI().SetStatusText("Ready", 0);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
    // Cancel is reported on the second pump, not before.
    HeadlessUI().m_CancelAfterPumps = 2;
    EXPECT_FALSE(QnlUI().PumpEventsCheckCancel());
    EXPECT_TRUE(QnlUI().PumpEventsCheckCancel());

    std::vector<std::string> paths;
    HeadlessUI().m_FileDialogAnswers = {{"/a.stl", "/b.stl"}};
    EXPECT_TRUE(QnlUI().FileDialog({}, paths));
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_FALSE(QnlUI().FileDialog({}, paths)) << "no script left: Cancel";
    HeadlessUI().Reset();
}

TEST(StringTable, KnownAndUnknownIds)
{
    EXPECT_EQ(QnlLoadString(264), "Undo ");
    EXPECT_EQ(QnlLoadString(265), "\tCtrl+Z");
    EXPECT_EQ(QnlLoadString(266), "Undo");
    EXPECT_EQ(QnlLoadString(1), "");
}

TEST(Files, DiskAndMemoryFilesReportShortReads)
{
    auto dir = TestTempDir("files");
    CFile f;
    ASSERT_TRUE(f.Open(dir / "x.bin", CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(f.WriteValue(int32_t{42}));
    ASSERT_TRUE(f.Write("ab", 2));
    f.Close();
    ASSERT_TRUE(f.Open(dir / "x.bin", CFile::modeRead));
    // Four bytes of the integer and two letters.
    EXPECT_EQ(f.GetLength(), 6u);
    int32_t v = 0;
    ASSERT_TRUE(f.ReadValue(v));
    EXPECT_EQ(v, 42);
    EXPECT_EQ(f.BytesLeft(), 2u);
    // A value that does not fit into the remaining bytes fails as a whole.
    EXPECT_FALSE(f.ReadValue(v)) << "only two bytes left";
    EXPECT_FALSE(CFile().Open(dir / "missing.bin", CFile::modeRead));

    CMemFile m;
    ASSERT_TRUE(m.WriteValue(int32_t{7}));
    // Reading starts where writing stopped, so the position must go back to the start first.
    EXPECT_TRUE(m.Seek(0, CFile::begin));
    EXPECT_TRUE(m.ReadValue(v));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(m.ReadValue(v));
    EXPECT_FALSE(m.Seek(-1, CFile::begin));
}
