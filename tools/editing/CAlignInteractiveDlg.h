#pragma once
// Interactive Transformation (command 33273): the chosen meshes and point lists are turned (left
// drag, by the view's mouse mode; CTRL about the view axis) and shifted (right drag; CTRL along
// the view direction) with the mouse, at the speed of the "AlignFactor" setting, as copies of
// group "Orientated" that stand in the sources' place. Enter keeps them (one undo step "Orientate
// Mesh" when something moved); ESC, Cancel and closing bring the sources back with their ids.
// The tool has no visible window: it works through the three split views.
//
// The undo step begins only when Enter keeps a change, so that ending the tool in any other way
// leaves the step the user could undo before it opened.
//
// The dialog owns itself: the command creates it with new, sets the sources and creates its
// hidden window from template 357.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "core/math/CQNLQTrafo.h"

class CQNLObject;
struct CQNLDragRotation;

class CAlignInteractiveDlg : public CInteractionDlg {
public:
    enum DragState { kIdle = 0, kTranslating = 1, kRotating = 2 };

    CAlignInteractiveDlg();

    bool OnInitDialog() override;
    void PostNcDestroy() override;
    // Enter, ESC and I (73 or 105) as in the view.
    bool PreTranslateKey(unsigned key) override;

    // ---- Element --------------------------------------------------------------------------
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnEscape(unsigned key, int repeat, unsigned flags) override;
    void DrawOverlay() override;

    // ---- State ------------------------------------------------------------------------------
    std::vector<CQNLObject*> m_Sources;
    std::vector<CQNLObject*> m_Copies;
    float m_Centre[3] = {0, 0, 0};
    CQNLQTrafo m_Step;
    int m_nDragState = kIdle;
    int m_LastPosition[2] = {0, 0};
    float m_LastPoint[3] = {0, 0, 0};
    unsigned char m_bModified = 0;
    unsigned char m_bAccepted = 0;

private:
    bool HandleKey(unsigned key);
    void Rotate(const CQNLDragRotation& rotation);
    // One translation step to the cursor at (x, y), CTRL: along the view direction.
    void Translate(int x, int y, bool control);
    void ApplyStep();
    // The copies' boxes anew and their centres computed again when next asked.
    void RefreshCopies();
    float AlignFactor() const;
};
