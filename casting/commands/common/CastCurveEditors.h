#pragma once
// The mouse handling a dialog gives the control-point editors of the lines it shows at once
// (one editor, or two like the occlusal and lateral zone lines of a crown): hover, drag,
// insert-and-begin, end-and-retake, in the editors' calling order. Each line comes with the
// curve point under the cursor that its editor last reported (-1 none), which the dialog keeps.

#include <initializer_list>

class CObjPtCloud;
class CQNLControlPointCorrection;

struct CastEditedLine {
    CQNLControlPointCorrection& editor;
    int& hotPoint;
    CObjPtCloud* line;
};

// A mouse move: every editor with a hot point drags (flags as the view gives them); with no
// button held the editors are asked in order for the point under the cursor, the first that
// finds one keeps it and every other editor's highlight is cleared. True when a correction is
// under way (an editor's Drag answered 0).
bool CastEditorsMouseMove(std::initializer_list<CastEditedLine> lines, int x, int y, unsigned flags);
// The left button down: every editor with a hot point makes it a control point (the last
// answer counts); when that answer is 0 or more they begin their corrections. That answer, -1
// without a hot point.
int CastEditorsButtonDown(std::initializer_list<CastEditedLine> lines);
// The left button up: every editor with a hot point ends its correction (the last answer
// counts); when that answer is 0 (the curve changed) those editors take their lines again as
// curves with control points. That answer, -1 without a hot point.
int CastEditorsButtonUp(std::initializer_list<CastEditedLine> lines);
// DEL: every editor deletes its highlighted control point.
void CastEditorsDelete(std::initializer_list<CastEditedLine> lines);
