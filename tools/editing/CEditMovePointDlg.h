#pragma once
// Move Points (hidden template 357): a left-button press grabs the point of an indexed point
// cloud or a triangulated cloud of the document nearest to the ray through the cursor (any
// visible such object, not only the selection); dragging moves it in the plane parallel to
// the screen through the point where it was grabbed. The coordinates go to status pane 0 and
// a marker shows the point. ESC ends the tool.
//
// All drags of one session form one undo step "Move Points": the first drag on an object
// replaces it by a copy (the undo step keeps the original) and moves the copy's point; later
// drags on that copy change it in place. The bounding box follows each drag.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"

class CEditMovePointDlg : public CInteractionDlg {
public:
    enum { IDD = 357 };
    static constexpr const char* kHint = "Use LMB to drag points, ESC to finish";

    CEditMovePointDlg();

    bool OnInitDialog() override;
    void PostNcDestroy() override;
    void OnRectStart(int x, int y) override;
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;

    // The coordinates of point index of an indexed point cloud or a triangulated cloud; false
    // for other objects and indices outside the cloud.
    static bool PointOf(CQNLObject* object, int index, float* p);
    // Sets them; false as above.
    static bool MovePoint(CQNLObject* object, int index, const float* p);

    CQNLObject* m_pGrabbed = nullptr;
    int m_nGrabbed = -1;
    float m_Grab[3] = {0, 0, 0};

private:
    // The object the drag may change: the session's copy of the grabbed object, made (and put
    // into the undo step in its place) on the first drag that reaches it.
    CQNLObject* EditableGrabbed();
    void ShowPoint(const float* p);
    void UpdateViews();

    // The copies this session made (already in the undo step) and the step's serial.
    std::vector<CQNLObject*> m_Copies;
    unsigned m_nUndoSerial = 0;
    bool m_bUndoStarted = false;
};
