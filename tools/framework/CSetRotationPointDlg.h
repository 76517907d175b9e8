#pragma once
// The rotation-point tool (command 32909 "Set Rotation Point"): on the hidden template 357 the
// user picks one point on a visible cloud or mesh with SHIFT and the left button; it becomes
// the rotation point of the camera of the view that was active when the tool opened, and the
// tool ends. A pick that hits nothing leaves the tool waiting.

#include "app/view/CInteractionDlg.h"

class CSetRotationPointDlg : public CInteractionDlg {
public:
    // Interaction kind 1 (pick).
    CSetRotationPointDlg();

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
};
