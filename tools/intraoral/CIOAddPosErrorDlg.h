#pragma once
// "Add Positioning Error" (dialog 483): the largest rotation (degrees) and shift (mm) of the
// random positioning error. The opener sets both and reads them back after IDOK; the edits are
// number fields, so text without a number is refused and the dialog stays open.

#include "platform/CQNLDialog.h"

class CIOAddPosErrorDlg : public CQNLDialog {
public:
    explicit CIOAddPosErrorDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    bool SetKeptNumber(int id, double value) override;

    float m_fRotation = 0.0f;
    float m_fShift = 0.0f;
};
