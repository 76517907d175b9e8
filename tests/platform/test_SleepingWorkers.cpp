// The program's start sets OpenMP's waiting threads to sleep: a process started without a wait
// policy starts itself anew with OMP_WAIT_POLICY=PASSIVE and its own arguments; one started
// with a policy keeps it. The test runs this test executable as the child process.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/QnlSleepingWorkers.h"

namespace {

// The child's part: reports the policy in force (after any new start) and one argument, then
// ends the process, so that no other test runs in it.
void RunAsChild()
{
    // Counts the starts of the child: the environment passes on to a new start.
    const char* before = std::getenv("QNL_SLEEPING_STARTS");
    const int starts = (before ? std::atoi(before) : 0) + 1;
    setenv("QNL_SLEEPING_STARTS", std::to_string(starts).c_str(), 1);
    const bool kept = QnlSleepingWorkers();
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    std::printf("policy=%s kept=%d starts=%d\n", policy ? policy : "(none)", kept ? 1 : 0, starts);
    std::fflush(stdout);
    std::_Exit(0);
}

// Output of this test executable run as the child with the given environment prefix.
std::string RunChild(const std::string& environment)
{
    const std::string command = environment + " QNL_SLEEPING_CHILD=1 QNL_SLEEPING_STARTS=0 /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=SleepingWorkers.* 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        out += buffer.data();
    pclose(pipe);
    return out;
}

} // namespace

TEST(SleepingWorkers, StartsAnewWithPassiveWaitingUnlessAPolicyIsSet)
{
    if (std::getenv("QNL_SLEEPING_CHILD"))
        RunAsChild();
    // No policy: the child starts itself anew (a second start) and then finds PASSIVE in force.
    EXPECT_NE(RunChild("env -u OMP_WAIT_POLICY").find("policy=PASSIVE kept=1 starts=2"), std::string::npos);
    // The user's policy stays.
    EXPECT_NE(RunChild("env OMP_WAIT_POLICY=ACTIVE").find("policy=ACTIVE kept=1 starts=1"), std::string::npos);
}
