#pragma once
// The translation tool (template 417 "Translate Objects", command 32911 "Translate"): an
// offset in millimetres. "Keep Old Data" starts as the application's keep-old-data setting.
// OK adds the moved copies under "Translation" with the group "Translated".

#include "tools/framework/CObjectTrafoDlg.h"

class CTranslationDlg : public CObjectTrafoDlg {
public:
    CTranslationDlg();

    bool OnInitDialog() override;
    void OnEditFocusLost(int id) override;
    void UpdatePreview() override;

protected:
    const char* UndoName() const override { return "Translation"; }
    const char* GroupName() const override { return "Translated"; }
    bool IsIdentity() const override;
};
