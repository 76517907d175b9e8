#pragma once
// Entry points of the order archive that the application shell calls: loading the autosave of
// a run that did not end normally, its question, checking the order index of an order folder
// and installing the order dialogs. They are defined with the order archive
// (casting/QnlOrderServices.cpp, casting/CCastOrderDialogs.cpp), above the shell.

#include <string>

class CQNLDoc;

// Loads "autosave.tmp" (order-archive format) at path as the current order of doc; false when
// it could not be loaded (the file is then left where it is).
bool QnlLoadAutosave(CQNLDoc& doc, const std::string& path);
// Checks the order index of the order folder and converts it when needed.
void QnlCheckOrderIndex(const std::string& folder);
// The question offering the autosave file at path (its date left out when unreadable).
std::string QnlAutosavePrompt(const std::string& path);
// Installs the program's own dialogs: "Create Order" (CCastNewOrderDlg) and the order list
// (CCastOpenOrderDlg). The program does this at start.
void QnlInstallOrderDialogs();
