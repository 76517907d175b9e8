// Placeholders of the wizard's view interaction, freeform regions, occlusion display and tooth
// model operations until their own sources (_View.cpp, _Freeform.cpp, _Occlusion.cpp,
// _ToothModel.cpp) define them; each such source removes its operations from this file.
#include "casting/commands/CCastTelCrownWizardDlg.h"

void CCastTelCrownWizardDlg::DrawOverlay() {}
void CCastTelCrownWizardDlg::DrawInScene() {}
void CCastTelCrownWizardDlg::OnLButtonUp(int, int, unsigned) {}
int CCastTelCrownWizardDlg::OnMouseWheel(unsigned, int, int, int) { return 0; }
void CCastTelCrownWizardDlg::OnDrag(int, int, unsigned) {}
void CCastTelCrownWizardDlg::OnDragEnd(int, int) {}
void CCastTelCrownWizardDlg::OnRightDrag(int, int, unsigned) {}
void CCastTelCrownWizardDlg::OnTransformEnd(int, int) {}
void CCastTelCrownWizardDlg::OnViewResized() {}
void CCastTelCrownWizardDlg::DeleteHotControlPoint() {}

// Gives -1 for each position. A caller must test for a negative result before using it as an
// index.
int CCastTelCrownWizardDlg::PickSegment(int, int) { return -1; }
// Follows the same convention as PickSegment: -1 for each triangle, whether or not the index is in
// range.
int CCastTelCrownWizardDlg::SegmentOfTriangle(int) { return -1; }
void CCastTelCrownWizardDlg::ExtractRegionBorder(CObjPtCloud*, int) {}
void CCastTelCrownWizardDlg::BuildDeformPointsCusps() {}
void CCastTelCrownWizardDlg::BuildDeformPointsParts() {}
void CCastTelCrownWizardDlg::BuildDeformPointsComplete() {}
// A weight of 0 means that the point takes no part in a weighted move.
float CCastTelCrownWizardDlg::CalcPartWeight(const CQNLPt&, CObjPtCloud*, float) { return 0; }
void CCastTelCrownWizardDlg::ApplyDeformation(const float*) {}
void CCastTelCrownWizardDlg::OnUndo() {}
void CCastTelCrownWizardDlg::OnRedo() {}
// Copies the source whole, without looking at labels, and replaces what the destination held.
// Neither pointer may be null, since both are dereferenced unchecked. The destination object keeps
// its address, so pointers to it remain usable, while pointers into its former points or triangles
// should be treated as stale.
void CCastTelCrownWizardDlg::KeepLabelledTriangles(CObjTriMesh* source, CObjTriMesh* destination)
{
    *destination = *source;
}

void CCastTelCrownWizardDlg::CalcAntagonistDistances(CObjTriMesh*) {}
void CCastTelCrownWizardDlg::ShowPlotOnMeshes() {}
void CCastTelCrownWizardDlg::ClearPlotFlags() {}
// Gives -1 for each position, so the result has to be tested before it is shown or used as a
// measured value.
float CCastTelCrownWizardDlg::PickPlotValue(int, int) { return -1; }
void CCastTelCrownWizardDlg::CycleAntagonist() {}

void CCastTelCrownWizardDlg::OnSelChangeToothModel() {}
void CCastTelCrownWizardDlg::OnSelChangeLibrary() {}
void CCastTelCrownWizardDlg::OnSelChangeTooth() {}
void CCastTelCrownWizardDlg::LoadLibraryCrown() {}
void CCastTelCrownWizardDlg::OnLineDefined(int, bool) {}
void CCastTelCrownWizardDlg::OnMouseMove(int, int, unsigned) {}
void CCastTelCrownWizardDlg::OnLButtonDown(int, int, unsigned) {}
void CCastTelCrownWizardDlg::OnKeyDown(unsigned, int, unsigned) {}
void CCastTelCrownWizardDlg::ToggleAntagonist() {}
void CCastTelCrownWizardDlg::ShowToothHelp() {}
void CCastTelCrownWizardDlg::ShowAntagonistHelp() {}
void CCastTelCrownWizardDlg::SelectFreeformRegion() {}
