#pragma once
// Entry points of the order archive that the application shell calls: loading the autosave of
// a run that did not end normally, its question, checking the order index of an order folder,
// the order commands' save question and autosave, and installing the order dialogs. They are
// defined with the orders (casting/orders/QnlOrderServices.cpp, CCastOrderCommands.cpp,
// CCastOrderDialogs.cpp), above the shell.

#include <string>

class CQNLDoc;

// Loads "autosave.tmp" (order-archive format) at path as the current order of doc; false when
// it could not be loaded (the file is then left where it is), with why naming what was damaged
// or missing.
bool QnlLoadAutosave(CQNLDoc& doc, const std::string& path, std::string& why);
// Checks the order index of the order folder and converts it when needed; orders whose archive
// is there without an index record (a save interrupted between the two) are listed again.
void QnlCheckOrderIndex(const std::string& folder);
// Removes the temporary files that a save interrupted by a kill left in the order folder.
void QnlRemoveLeftoverParts(const std::string& folder);
// The question offering the autosave file at path (its date left out when unreadable).
std::string QnlAutosavePrompt(const std::string& path);
// The order commands' question whether the current order may be discarded, and the autosave
// (CCastOrderCommands::AskSaveOrder and AutoSave).
bool QnlAskSaveOrder(CQNLDoc& doc);
void QnlAutoSaveOrder(CQNLDoc& doc);
// Installs the program's own dialogs: "Create Order" (CCastNewOrderDlg) and the order list
// (CCastOpenOrderDlg). The program does this at start.
void QnlInstallOrderDialogs();
