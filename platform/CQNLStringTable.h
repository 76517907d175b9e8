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

// Replaces texts of the table from a language file: one entry a line, "id<TAB>text", with "\n"
// and "\t" standing for a line break and a tab; other lines are passed over. False (and the
// table unchanged) when the file cannot be read or holds no entry.
bool QnlLoadLanguageFile(const std::string& path);
// Back to the built-in English texts.
void QnlResetLanguage();
