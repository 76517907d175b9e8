#pragma once
// The order commands: New Order, Open Order, Save Order, the question whether to save before
// the order is discarded, and the autosave that the order and construction tools call after
// each finished step. The storage itself is the order archive service CCastIO. The document
// reaches the question and the autosave through app/document/QnlOrderServices.h; the three
// menu commands register their own rows.

#include "core/model/CQNLBase.h"

class CQNLDoc;

class CCastOrderCommands : public CQNLBase {
public:
    // True when the current order may be discarded: unmodified, or the user answered No, or
    // Yes and the order was saved. Cancel, or a failed save ("Error saving changes!"): false.
    bool AskSaveOrder(CQNLDoc& doc);
    // Writes the autosave file; a failure shows "Error saving data!". The modified flag stays.
    void AutoSave(CQNLDoc& doc);
    // New Order: ask to save, make sure the order folder is set, empty the document and the
    // order, then open the "Create Order" dialog.
    void NewOrder(CQNLDoc& doc);
    // Open Order: as New Order, then the order list and the chosen archive.
    void OpenOrder(CQNLDoc& doc);
    // Save Order: only with unsaved changes; "Error saving changes!" keeps the flag set.
    void SaveOrder(CQNLDoc& doc);
};
