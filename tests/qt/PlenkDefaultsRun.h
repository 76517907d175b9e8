#pragma once
// The Plenk module options set as the user sets them before a pipeline: the options dialog
// (377, command 33214) opened through the frame, "Defaults" clicked, then OK.
#include <gtest/gtest.h>

#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"

inline void SetPlenkDefaults()
{
    bool options = false;
    AnswerThenOk(options, [](CQNLDialog& dlg, QWidget*) { dlg.UserClick(3); });
    ASSERT_TRUE(SendFrameCommand(33214)) << "the frame offers the Plenk options";
    WaitFor(options, 500);
    ASSERT_TRUE(options);
}
