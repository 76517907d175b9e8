#pragma once
// Base of every tool dialog: a modeless dialog joined with an interaction element. It takes over
// the views (its element becomes the active element of all views) and marks the document busy
// when it is constructed, places itself at the top right corner of its view when its window is
// created and sets the view's interaction state from the element's kind, destroys its window
// on OK and Cancel and deletes itself afterwards, and on destruction gives the views and the
// document back as it found them (unless the tool ended its hold with EndInteraction).
//
// A tool dialog owns itself: the command that opens it creates it with new, sets its objects,
// calls Create and forgets it.

#include "app/view/CQNLInteractionElement.h"
#include "platform/CQNLDialog.h"

class CObjPtCloud;

class CInteractionDlg : public CQNLDialog, public CQNLInteractionElement {
public:
    // Registers the element with the views and sets the document's tool flag (its value is
    // kept); interaction kind -1, help shown, no wheel zoom in the drawing states.
    explicit CInteractionDlg(int templateId, CQNLDialog* parent = nullptr);
    // Without EndInteraction: no active element, marker clearing allowed, the document's tool
    // flag as it was, no cached frame, no camera drags for tools, the view's state left.
    ~CInteractionDlg() override;

    // The dialog's initialisation, then the placement beside the view, the view's interaction
    // state by the element's kind (0 screen drawing, 1 picking, 2 rectangle) and one DrawOverlay.
    bool OnInitDialog() override;
    // Both destroy the window; the dialog then deletes itself.
    void OnOK() override;
    void OnCancel() override;
    // Status "Ready" in pane 0, pane 1 empty, then the dialog deletes itself.
    void PostNcDestroy() override;

    // The curve-definition dialog opened by this dialog reports its line: every change while
    // it draws a contour line (the curve and -1), and the end (its mode and whether the line
    // was accepted). Defaults: nothing.
    virtual void OnLineDefined(int mode, bool accepted) {}
    virtual void OnLineChanged(CObjPtCloud* curve, int value) {}

    // Closing the tool and ESC in a view run the dialog's OnCancel.
    void CloseTool() override { OnCancel(); }
    void OnEscape(unsigned key, int repeat, unsigned flags) override { OnCancel(); }
    // Right edge on the right edge of the element's view, top edge one pixel above its top.
    void PlaceBesideView() override;

protected:
    // The wheel turned over the dialog window: with m_bWheelToView it is handed unchanged to
    // the element's view as if turned over the view (the element first, then the camera) and
    // taken; otherwise it does nothing.
    bool OnDialogWheel(unsigned flags, int delta, int screenX, int screenY) override;
    // Set by the dialogs whose window passes the wheel on to the view.
    bool m_bWheelToView = false;
    // Takes the views back after a dialog this one opened has ended its own hold: the active
    // element again, the document's tool flag 1 (the saved value 0), kind -1, registered.
    void RegisterAgain();
};
