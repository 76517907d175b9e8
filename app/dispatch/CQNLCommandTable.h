#pragma once
// The table of framework command ids (352 ids between 32822 and 33701): every id the dispatcher
// has a row for in the program's design, built here or not, with its short command name.

#include <string>

struct CQNLCommandTableEntry {
    int id;
    // The short name from the string table; empty for a command without one.
    const char* name;
};

// The entry of an id, or null for an id outside the table.
const CQNLCommandTableEntry* QnlFindCommandTableEntry(int id);
int QnlCommandTableSize();
// The text that names a command to the user: its short name, or "Command <id>" for an id whose
// entry has none (or that is outside the table).
std::string QnlCommandEntryText(int id);
