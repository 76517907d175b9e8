/*
 * Passes one mouse event on to several control-point editors, with each line's hotPoint as the
 * state shared between the calls. A move with no button held sets it, and drag, button down and
 * button up then act only on lines where it is 0 or more.
 */
#include "casting/commands/common/CastCurveEditors.h"

#include "platform/QnlVirtualKeys.h"
#include "tools/curves/CQNLControlPointCorrection.h"

bool CastEditorsMouseMove(std::initializer_list<CastEditedLine> lines, int x, int y, unsigned flags)
{
    bool correcting = false;
    for (const CastEditedLine& l : lines)
        if (l.hotPoint >= 0 && l.editor.Drag(x, y, flags) == 0)
            correcting = true;
    // With a button held the hot points stay as they are, so a drag cannot jump to another line.
    if (correcting || (flags & (MK_LBUTTON | MK_RBUTTON)))
        return correcting;
    const CastEditedLine* found = nullptr;
    for (const CastEditedLine& l : lines) {
        // After the first hit the remaining editors are not asked and get -1, so at most one line
        // stays hot.
        l.hotPoint = found ? -1 : l.editor.Hover(x, y, true);
        if (!found && l.hotPoint >= 0)
            found = &l;
    }
    for (const CastEditedLine& l : lines)
        if (&l != found)
            l.editor.ClearHighlight();
    return false;
}

int CastEditorsButtonDown(std::initializer_list<CastEditedLine> lines)
{
    int r = -1;
    for (const CastEditedLine& l : lines)
        if (l.hotPoint >= 0)
            r = l.editor.InsertControlPoint();
    if (r < 0)
        return r;
    for (const CastEditedLine& l : lines)
        if (l.hotPoint >= 0)
            l.editor.BeginCorrection();
    return r;
}

int CastEditorsButtonUp(std::initializer_list<CastEditedLine> lines)
{
    int r = -1;
    for (const CastEditedLine& l : lines)
        if (l.hotPoint >= 0)
            r = l.editor.EndCorrection();
    if (r != 0)
        return r;
    // An entry whose line is null has its correction ended above but takes no curve again.
    for (const CastEditedLine& l : lines)
        if (l.hotPoint >= 0 && l.line)
            l.editor.SetCurve(l.line, true);
    return r;
}

void CastEditorsDelete(std::initializer_list<CastEditedLine> lines)
{
    for (const CastEditedLine& l : lines)
        l.editor.DeleteControlPoint();
}
