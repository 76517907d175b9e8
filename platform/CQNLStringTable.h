#pragma once
// The program's string table: user-facing texts looked up by their resource id. The English
// texts are built in (resources/StringTable.cpp); a language file can replace them.

#include <string>

// The text of resource id; an empty text when the id is unknown.
std::string QnlLoadString(unsigned id);

// One built-in entry of the English table.
struct CQNLStringEntry {
    unsigned id;
    const char* text;
};
// The built-in English table and its size (defined in resources/StringTable.cpp).
extern const CQNLStringEntry g_QnlStringTable[];
extern const unsigned g_QnlStringTableSize;
