/*
 * Looks up texts by id, first among the loaded translations, then in a map built once from the
 * built-in table. Loading a language file swaps the whole set of translations, and resetting
 * empties it, so ids without a translation fall back to the built-in text.
 */
#include "platform/CQNLStringTable.h"

#include <cstdlib>
#include <fstream>
#include <unordered_map>

namespace {
std::unordered_map<unsigned, std::string>& Translations()
{
    static std::unordered_map<unsigned, std::string> translations;
    return translations;
}

// Other backslash pairs keep both characters.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
            out += text[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

std::string QnlLoadString(unsigned id)
{
    static const std::unordered_map<unsigned, const char*> table = [] {
        std::unordered_map<unsigned, const char*> t;
        // emplace keeps the first text of a repeated id.
        for (unsigned i = 0; i < g_QnlStringTableSize; ++i)
            t.emplace(g_QnlStringTable[i].id, g_QnlStringTable[i].text);
        return t;
    }();
    const auto& translations = Translations();
    if (auto it = translations.find(id); it != translations.end())
        return it->second;
    auto it = table.find(id);
    return it == table.end() ? std::string() : std::string(it->second);
}

bool QnlLoadLanguageFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::unordered_map<unsigned, std::string> loaded;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        char* end = nullptr;
        const unsigned long id = std::strtoul(line.c_str(), &end, 10);
        // The number must end exactly at the tab: "12<TAB>Hello" is taken, "12a<TAB>Hello" is
        // skipped.
        if (end != line.c_str() + tab || id > 0xFFFFFFFFul)
            continue;
        // A later line with the same id replaces the earlier one.
        loaded[static_cast<unsigned>(id)] = Unescape(line.substr(tab + 1));
    }
    if (loaded.empty())
        return false;
    // Swapped in only now, so a failed load keeps the former translations.
    Translations() = std::move(loaded);
    return true;
}

void QnlResetLanguage()
{
    Translations().clear();
}
