#include "platform/QnlButtonLabels.h"

#include <cctype>
#include <map>
#include <sstream>

namespace {
constexpr int kLevels = 3;

// The tip's words, each from its first letter or digit on ("(Crowns)" is "Crowns)").
std::vector<std::string> Words(const std::string& tip)
{
    std::vector<std::string> words;
    std::istringstream in(tip);
    std::string word;
    while (in >> word) {
        size_t start = 0;
        while (start < word.size() && !std::isalnum(static_cast<unsigned char>(word[start])))
            ++start;
        if (start < word.size())
            words.push_back(word.substr(start));
    }
    return words;
}

// Level 0: initials of the first three words; level k: the first word's first k + 1 letters
// (the first upper case) and the initials of the next two words.
std::string Label(const std::string& tip, int level)
{
    const std::vector<std::string> words = Words(tip);
    if (words.empty())
        return "?";
    std::string label;
    for (size_t i = 0; i < words.size() && i < 3; ++i) {
        const std::string& w = words[i];
        const size_t take = i == 0 ? std::min<size_t>(static_cast<size_t>(level) + 1, w.size()) : 1;
        for (size_t k = 0; k < take; ++k)
            label += static_cast<char>(k == 0 ? std::toupper(static_cast<unsigned char>(w[k]))
                                              : std::tolower(static_cast<unsigned char>(w[k])));
    }
    return label;
}
} // namespace

std::vector<std::string> QnlButtonLabels(const std::vector<std::string>& tips)
{
    std::vector<int> levels(tips.size(), 0);
    std::vector<std::string> labels(tips.size());
    for (int round = 0; round <= kLevels; ++round) {
        for (size_t i = 0; i < tips.size(); ++i)
            labels[i] = Label(tips[i], levels[i]);
        std::map<std::string, std::vector<size_t>> users;
        for (size_t i = 0; i < tips.size(); ++i)
            users[labels[i]].push_back(i);
        bool clash = false;
        for (const auto& [label, indices] : users)
            if (indices.size() > 1) {
                clash = true;
                for (size_t i : indices)
                    levels[i] = std::min(levels[i] + 1, kLevels);
            }
        if (!clash)
            return labels;
    }
    // Still equal (equal tips): numbered in their order.
    std::map<std::string, int> seen;
    for (std::string& label : labels)
        if (const int n = seen[label]++; n > 0)
            label += std::to_string(n + 1);
    return labels;
}
