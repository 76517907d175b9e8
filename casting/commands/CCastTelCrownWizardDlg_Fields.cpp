// The wizard's parameter fields and sliders: invalidation of later results, the slider
// parameters, Skip, the adjust mode, the reduction tab, "Max. Depth:", "Define Area".
#include "casting/commands/CCastTelCrownWizardDlg.h"

void CCastTelCrownWizardDlg::InvalidateFrom(int /*level*/) {}
// The pointer is passed by reference, so the caller's own variable becomes null and a later null
// test sees it. The mesh itself is not deleted, and any other pointer to it keeps its value.
// Calling it with a pointer that is already null is harmless.
void CCastTelCrownWizardDlg::RemoveWorkObject(CObjTriMesh*& mesh) { mesh = nullptr; }
// Same contract as the mesh overload. The argument must be a CObjPtCloud* variable and not a
// temporary, because the reference has to bind to something that can be cleared.
void CCastTelCrownWizardDlg::RemoveWorkObject(CObjPtCloud*& line) { line = nullptr; }
void CCastTelCrownWizardDlg::OnSpacingChange() {}
void CCastTelCrownWizardDlg::OnWallThicknessChange() {}
void CCastTelCrownWizardDlg::OnOffsetThicknessChange() {}
void CCastTelCrownWizardDlg::OnBandValueChange() {}
void CCastTelCrownWizardDlg::OnReductionValueChange() {}
void CCastTelCrownWizardDlg::OnKillFocusLateralLimit() {}
void CCastTelCrownWizardDlg::OnKillFocusOcclusalLimit() {}
void CCastTelCrownWizardDlg::OnKillFocusWallAreaHeight() {}
void CCastTelCrownWizardDlg::OnKillFocusOffsetAreaHeight() {}
void CCastTelCrownWizardDlg::OnKillFocusBandWidth() {}
void CCastTelCrownWizardDlg::OnKillFocusBandAngle() {}
void CCastTelCrownWizardDlg::OnKillFocusBandHeight() {}
void CCastTelCrownWizardDlg::OnHScroll(int, int) {}
void CCastTelCrownWizardDlg::OnSkip() {}
void CCastTelCrownWizardDlg::OnAdjustModeChange() {}
void CCastTelCrownWizardDlg::OnReductionTabChange() {}
void CCastTelCrownWizardDlg::OnMaxDepth() {}
void CCastTelCrownWizardDlg::OnDefineArea() {}
void CCastTelCrownWizardDlg::OnTimer(int) {}
void CCastTelCrownWizardDlg::OnEditFocusLost(int) {}
void CCastTelCrownWizardDlg::OnSliderMoved(int, int) {}
// The result does not depend on the arguments, so it cannot be turned back into a value through
// SliderValue.
int CCastTelCrownWizardDlg::SliderPosition(float, float, bool) { return 0; }
float CCastTelCrownWizardDlg::SliderValue(int, float, bool) { return 0; }
void CCastTelCrownWizardDlg::SetSliderParameters(float, bool) {}
