#pragma once
// The modeless dialog windows open now, across the process. They are windows of the program:
// when the program ends they go with it, as child windows go with their main window, and a
// window that owns itself (a chart or a viewer that a command opens and forgets) deletes
// itself then instead of outliving the program's objects.

#include <cstddef>
#include <vector>

class CQNLDialog;

// Number of modeless dialog windows open now.
size_t QnlModelessDialogCount();
// The modeless dialog windows open now, in the order their windows were made.
std::vector<CQNLDialog*> QnlModelessDialogs();
// Destroys every modeless dialog window open now, the newest first (a window opened by one
// that is closing goes too): each gets OnDestroy, then PostNcDestroy, where a self-owning
// window deletes itself.
void QnlDestroyModelessDialogs();
