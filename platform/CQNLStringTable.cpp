#include "platform/CQNLStringTable.h"

#include <unordered_map>

std::string QnlLoadString(unsigned id)
{
    static const std::unordered_map<unsigned, const char*> table = [] {
        std::unordered_map<unsigned, const char*> t;
        for (unsigned i = 0; i < g_QnlStringTableSize; ++i)
            t.emplace(g_QnlStringTable[i].id, g_QnlStringTable[i].text);
        return t;
    }();
    auto it = table.find(id);
    return it == table.end() ? std::string() : std::string(it->second);
}
