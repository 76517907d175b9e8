#pragma once
// Modal dialog 137: a caption set by the caller and the single check "Keep old data" (control
// 1015), filled before DoModal and read after IDOK.

#include <string>

#include "app/CQNLModalScript.h"

class CKODDlg {
public:
    CKODDlg() = default;
    virtual ~CKODDlg() = default;

    int DoModal() { return CQNLModalScript<CKODDlg>::Run(*this, m_Caption); }

    std::string m_Caption;
    int m_nKeepOldData = 0; // check 1015 "Keep old data"
};
