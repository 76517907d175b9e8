// The mouse handling the construction dialogs give the control points of the line they edit
// (contour, ridge or border), one control-point editor each.
#include "casting/commands/common/CCastConstructionDlg.h"

#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"
#include "platform/QnlVirtualKeys.h"
#include "tools/curves/CQNLControlPointCorrection.h"

// Turns mouse moves and clicks into corrections of a line through a control-point editor.
// AttachControlPoints has to come first, as it gives the editor its line and the model. A press
// then begins a correction at the highlighted point, moves drag it and return true so that the
// caller rebuilds its mesh, and a release that changed the line hands it to the editor anew.
bool CCastConstructionDlg::MoveOverControlPoints(CQNLControlPointCorrection& editor, int x, int y, unsigned flags,
                                                 int* hovered, bool labelled)
{
    if (hovered)
        *hovered = -1;
    if (editor.Drag(x, y, flags) == 0)
        return true;
    if (flags & (MK_LBUTTON | MK_RBUTTON))
        return false;
    if (labelled && m_bOcclusionOn) {
        UpdateDistanceLabel(x, y);
        const int found = editor.Hover(x, y, false);
        if (hovered)
            *hovered = found;
        if (m_pDoc)
            m_pDoc->UpdateAllViews(1);
        return false;
    }
    const int found = editor.Hover(x, y, true);
    if (hovered)
        *hovered = found;
    return false;
}

void CCastConstructionDlg::PressOnControlPoint(CQNLControlPointCorrection& editor)
{
    if (editor.InsertControlPoint() >= 0)
        editor.BeginCorrection();
}

bool CCastConstructionDlg::ReleaseControlPoint(CQNLControlPointCorrection& editor, CObjPtCloud* line)
{
    if (editor.EndCorrection() != 0)
        return false;
    editor.SetCurve(line, true);
    return true;
}

void CCastConstructionDlg::AttachControlPoints(CQNLControlPointCorrection& editor, CObjPtCloud* line, bool closed)
{
    editor.Attach(line, m_pModel, closed);
    editor.SetCurve(line, true);
    // Set before the texts are fetched, since OcclusionHint and OcclusionHelpLines give the
    // control-point texts only with this flag.
    m_bEditsControlPoints = true;
    SetHint(OcclusionHint(m_bOcclusionOn));
    SetHelpLines(OcclusionHelpLines(m_bOcclusionOn));
}

void CCastConstructionDlg::ShowLineInDocument(const char* name, const CObjPtCloud& line)
{
    if (!m_pDoc)
        return;
    if (auto* shown = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName(name, 0))) {
        // The shown cloud is a separate object from the edited line, so it has to be given the
        // points again after a change.
        shown->m_Points = line.m_Points;
        shown->CalcBoundingBox();
    }
}
