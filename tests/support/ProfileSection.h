#pragma once
// The keys of one section of the settings file as it stands on disk, in file order: for tests
// that change every value of a section without listing its keys a second time.
#include <fstream>
#include <string>
#include <vector>

#include "platform/CQNLProfile.h"

inline std::vector<std::string> ProfileSectionKeys(const std::string& section)
{
    std::ifstream in(QnlProfile().GetPath());
    std::vector<std::string> keys;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        const size_t equals = line.find('=');
        if (inside && equals != std::string::npos && equals > 0)
            keys.push_back(line.substr(0, equals));
    }
    return keys;
}
