#pragma once
// The start and the end of a workflow test in the real program: the program started on fresh
// settings of the test's own, and at the end the document saved with File > Save Workspace,
// the program quit, started again and the workspace opened with File > Open Workspace, every
// object back with its id, name, group and geometry. The workspace entries come into the File
// menu with Ctrl+Shift+E, as the user brings them.
#include <QAction>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/qt/DocumentContents.h"
#include "tests/qt/ProgramRun.h"

// Starts the program on fresh settings in the test's folder (its name; a lone object is taken
// without the selection dialog) with an empty order archive "orders" inside it; returns the
// folder.
inline std::filesystem::path StartFreshWorkflow(std::optional<CProgramRun>& run, const std::string& folderName)
{
    const std::filesystem::path folder = UseFreshOrderArchive(folderName.c_str());
    QnlProfile().WriteProfileInt("Settings", "ForceObjSel", 0);
    run.reset();
    run.emplace();
    EXPECT_TRUE(run->started) << "the program started";
    return folder;
}

// Ctrl+Shift+E: the workspace entries come into the File menu (once).
inline bool ShowWorkspaceEntries(CProgramRun& run)
{
    for (QAction* action : run.window->findChildren<QAction*>())
        if (action->shortcut() == QKeySequence("Ctrl+Shift+E")) {
            action->trigger();
            QApplication::processEvents();
            return true;
        }
    return false;
}

// Ctrl+Shift+E, then the File menu's entry, its file dialog answered with the file.
inline void ChooseWorkspaceEntry(CProgramRun& run, const char* entry, const std::string& file)
{
    ASSERT_TRUE(ShowWorkspaceEntries(run)) << "Ctrl+Shift+E";
    bool answered = false;
    AnswerFileDialog(file, answered);
    ASSERT_TRUE(run.Choose(entry, "&File")) << "File > " << entry;
    for (int round = 0; round < 250 && !answered; ++round)
        QTest::qWait(20);
    ASSERT_TRUE(answered) << "the file dialog of " << entry << " showed";
    QApplication::processEvents();
}

// File > Save Workspace into folder / "workspace.qnw", quit, start again, File > Open
// Workspace of that file: the document holds the same objects as before (DocumentContents).
// Failures are test failures; the run is the new start afterwards.
inline void SaveQuitRestartReopen(std::optional<CProgramRun>& run, const std::filesystem::path& folder)
{
    ASSERT_TRUE(run && run->started);
    const std::vector<std::string> saved = DocumentContents(run->Doc());
    ASSERT_FALSE(saved.empty()) << "a document to save";
    const std::string file = (folder / "workspace.qnw").string();
    std::filesystem::remove(file);
    ChooseWorkspaceEntry(*run, "Save Workspace", file);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(std::filesystem::exists(file)) << "the workspace was written";

    run.reset();
    run.emplace();
    ASSERT_TRUE(run->started) << "the program started again";
    EXPECT_EQ(run->Doc().m_Objects.GetCount(), 0);
    ChooseWorkspaceEntry(*run, "Open Workspace", file);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(DocumentContents(run->Doc()), saved) << "every object is back with its id, name, group and geometry";
}
