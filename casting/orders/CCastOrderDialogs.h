#pragma once
// The two order dialogs as the order commands reach them: the modeless "Create Order" dialog
// that New Order opens, and the modal order list from which Open Order takes the archive to
// open. The dialogs install themselves here; while one is missing, its command stops after
// emptying the document (as if the dialog had been cancelled).

#include <functional>
#include <string>

class CQNLDoc;

struct CCastOrderDialogs {
    // Opens the "Create Order" dialog on the (emptied) document; returns at once.
    std::function<void(CQNLDoc& doc)> m_CreateOrder;
    // Shows the order list; true with the chosen archive file name, false on Cancel.
    std::function<bool(std::string& archiveFileName)> m_ChooseOrder;
};

// The program's one set of order dialogs.
CCastOrderDialogs& QnlCastOrderDialogs();
