#pragma once
// Modal dialog 365: an object's name and group name, filled by the caller before DoModal and read
// after IDOK.

#include <string>

#include "app/CQNLModalScript.h"

class CRenameObjDlg {
public:
    CRenameObjDlg() = default;
    virtual ~CRenameObjDlg() = default;

    int DoModal() { return CQNLModalScript<CRenameObjDlg>::Run(*this, "Rename Object"); }

    std::string m_Name;
    std::string m_GroupName;
};
