#include "platform/QnlSleepingWorkers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kPolicy = "OMP_WAIT_POLICY";

// The arguments the process was started with, from /proc/self/cmdline (NUL-separated).
std::vector<std::string> OwnArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return args;
}

} // namespace

bool QnlSleepingWorkers()
{
    if (std::getenv(kPolicy))
        return true;
    std::vector<std::string> args = OwnArguments();
    if (args.empty() || setenv(kPolicy, "PASSIVE", 1) != 0)
        return false;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    // The new start failed: this process keeps the runtime's default policy, and its children
    // need not inherit a policy it does not follow.
    unsetenv(kPolicy);
    return false;
}
