#pragma once
// Checks that a higher layer adds to the program's start (the library archive of the casting
// tools, say): each gives the text the user is told once at start, or "" when all is well.
// A check announces itself with a CQNLStartupCheck at namespace scope; CQNLProgram::Start runs
// them all, logs every text and shows each in a message box.

#include <string>
#include <vector>

class CQNLStartupCheck {
public:
    using Check = std::string (*)();
    explicit CQNLStartupCheck(Check check);
    // The texts of the checks that found something, in the order the checks announced themselves.
    static std::vector<std::string> Run();

private:
    static std::vector<Check>& Checks();
};
