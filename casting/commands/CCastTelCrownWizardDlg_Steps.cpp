// The wizard's steps: Next and Back per page, the page layout and its work objects, the keys.
#include "casting/commands/CCastTelCrownWizardDlg.h"

bool CCastTelCrownWizardDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    DoDataExchange();
    return true;
}
void CCastTelCrownWizardDlg::OnNext() {}
void CCastTelCrownWizardDlg::OnBack() {}
void CCastTelCrownWizardDlg::StepBack() {}
void CCastTelCrownWizardDlg::ShowStep() {}
void CCastTelCrownWizardDlg::ShowStepObjects() {}
bool CCastTelCrownWizardDlg::PreTranslateKey(unsigned) { return false; }
const std::vector<int>& CCastTelCrownWizardDlg::PageControls(int)
{
    static const std::vector<int> none;
    return none;
}
void CCastTelCrownWizardDlg::ShowControls(const std::vector<int>&, bool) {}
void CCastTelCrownWizardDlg::BeginProcessing() {}
void CCastTelCrownWizardDlg::EndProcessing() {}
void CCastTelCrownWizardDlg::FailPage(int) {}
