#pragma once
// The stages of a workflow test in the real program, each run under its name with a
// screenshot of the main window after it.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The stages of one workflow in order. Each runs under its name, so that every failure inside
// it says which stage broke; afterwards the main window is saved as "<NN>_<name>.png" in the
// folder. A stage that ends on a fatal failure ends the workflow: the later stages are skipped.
class CWorkflowStages {
public:
    // window: the main window of the program's current start.
    CWorkflowStages(std::filesystem::path folder, std::function<QWidget*()> window)
        : m_Folder(std::move(folder)), m_Window(std::move(window))
    {
    }

    bool Run(const std::string& name, const std::function<void()>& stage)
    {
        if (m_bBroken)
            return false;
        const bool failedBefore = ::testing::Test::HasFailure();
        {
            SCOPED_TRACE("stage \"" + name + "\"");
            stage();
        }
        QApplication::processEvents();
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d_", ++m_nStage);
        std::string file = prefix + name + ".png";
        for (char& c : file)
            if (c == ' ' || c == '/')
                c = '_';
        m_Screenshots.push_back(m_Folder / file);
        QWidget* window = m_Window();
        EXPECT_TRUE(window && window->grab().save(QString::fromStdString(m_Screenshots.back().string())))
            << "the screenshot of stage \"" << name << "\" was written";
        if (::testing::Test::HasFatalFailure())
            m_bBroken = true;
        if (!failedBefore && ::testing::Test::HasFailure())
            ADD_FAILURE() << "the workflow broke at stage \"" << name << "\"";
        return !m_bBroken;
    }
    const std::vector<std::filesystem::path>& Screenshots() const { return m_Screenshots; }

private:
    std::filesystem::path m_Folder;
    std::function<QWidget*()> m_Window;
    std::vector<std::filesystem::path> m_Screenshots;
    int m_nStage = 0;
    bool m_bBroken = false;
};

