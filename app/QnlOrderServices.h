#pragma once
// Entry points of the order archive that the application shell calls: loading the autosave of
// a run that did not end normally, and checking the order index of an order folder. They are
// defined with the order archive (app/QnlOrderServices.cpp until it lands).

#include <string>

class CQNLDoc;

// Loads "autosave.tmp" (order-archive format) at path as the current order of doc; false when
// it could not be loaded (the file is then left where it is).
bool QnlLoadAutosave(CQNLDoc& doc, const std::string& path);
// Checks the order index of the order folder and converts it when needed.
void QnlCheckOrderIndex(const std::string& folder);
