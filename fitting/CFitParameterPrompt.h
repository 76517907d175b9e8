#pragma once
// What an iterative fit asks its user before it runs: a radius that may be held fixed. The fit
// command installs a prompt that shows its parameter dialog; headless callers and tests pass a
// scripted one. A fit without a prompt asks nothing and fixes nothing.

#include <string>

class CFitParameterPrompt {
public:
    virtual ~CFitParameterPrompt() = default;

    // Shows the radius prompt with the window title and the preset radius. Returns 0 for OK with
    // the typed radius and the state of the fixed-radius check, any other value for Cancel.
    virtual int AskRadius(const std::string& title, float preset, float& radius, bool& fixed) = 0;
};
