#pragma once
// Tool dialog 182 "Best-Fit Registration": refines the alignment of the measured objects onto
// the nominal ones; with one measured object the objects chosen in the list ("Cloud(s) to
// Transform", also by SHIFT-pick) move along with it. OK runs the registration once the window
// is gone; Cancel runs nothing.

#include "tools/inspection/CRegistrationListDlg.h"

class CBestFitDlg : public CRegistrationListDlg {
public:
    enum { IDD = 182, IDC_FIXED_RADIUS = 1005 };

    CBestFitDlg() : CRegistrationListDlg(IDD, true) {}

    // The two lists; the list offers every other document object, in document order.
    void SetObjects(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured);

    bool OnInitDialog() override;
    void OnEditChanged(int id) override;
    void OnButtonClicked(int id) override;
    void OnOK() override;
    void PostNcDestroy() override;

    std::vector<CQNLObject*> m_Nominal;
    std::vector<CQNLObject*> m_Measured;
    std::vector<CQNLObject*> m_MoveAlong;
    float m_fSearchRadiusFactor = 5.0f;
    int m_nSamplePoints = 500;
    int m_nMaxIterations = 200;
    int m_nOverlapMinimum = 15;
    int m_nFixedRadius = 0;
};
