#pragma once
// Placement of the small parameter dialogs: beside the model, at the right edge of the active
// view or of the main window, so that the view stays visible while the user types.

class CQNLDialog;

// The active view's rectangle in screen pixels; false when there is no active view (headless
// programs, tests).
bool QnlActiveViewScreenRect(int& left, int& top, int& right, int& bottom);
// Moves the dialog so that its right edge lies on the right edge of the active view and its top
// on the view's top, both moved by the offsets in pixels (dx < 0 leaves a gap at the right,
// dy < 0 lifts it above the view's top). Nothing when there is no active view.
void QnlPlaceAtActiveViewRightEdge(CQNLDialog& dialog, int dx = 0, int dy = 0);
// The main window's outer rectangle in screen pixels; false when there is no main window.
bool QnlMainWindowScreenRect(int& left, int& top, int& right, int& bottom);
// Moves the dialog so that its right edge lies on the main window's right edge and its top on
// the active view's top, both moved by the offsets in pixels as above. Nothing unless both the
// main window and an active view are there.
void QnlPlaceAtMainWindowRightEdge(CQNLDialog& dialog, int dx = 0, int dy = 0);
// The place of the small modal parameter dialogs (scan matching, meshing and smoothing, Add
// Noise): 3 pixels inside the main window's right edge, 1 pixel above the active view's top.
inline void QnlPlaceParameterDialog(CQNLDialog& dialog)
{
    QnlPlaceAtMainWindowRightEdge(dialog, -3, -1);
}
