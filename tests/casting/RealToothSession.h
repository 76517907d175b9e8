#pragma once
// A headless document session with the crown over the lower scan's real tooth read in, the
// session's folder serving as the program folder (where the test library goes).

#include "platform/QnlPaths.h"
#include "tests/casting/FinishingSession.h"
#include "tests/casting/RealToothCrown.h"

class RealToothSession : public FinishingSession, protected RealToothCrown {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        FinishingSession::SetUp();
        SetQnlProgramFolder(m_Folder);
        crown.m_pDoc = &Doc();
        ASSERT_TRUE(Load());
    }
    void TearDown() override
    {
        SetQnlProgramFolder({});
        FinishingSession::TearDown();
    }
};
