#pragma once
// The retention offset dialog (template 505), the first half of a lower-jaw retention area:
// on OK the closed spacer body of the typed offset over the model inside "RetentionBorder"
// becomes "RetentionOffsetIP" (group "Calculated") in a new undo step "Retention Area", and the
// lower-jaw retention area dialog opens on it. The border line is deleted when the dialog
// closes.

#include "app/view/CInteractionDlg.h"

class CObjPtCloud;
class CObjTriMesh;

constexpr int IDC_RETOFFSET_OFFSET = 1630;

class CCastRetentionOffsetDlg : public CInteractionDlg {
public:
    static constexpr int kOffsetColour = 0x10C2EF;

    CCastRetentionOffsetDlg();
    ~CCastRetentionOffsetDlg() override;

    bool OnInitDialog() override;
    // A failed body (or an offset that is not a positive number) is reported and the dialog
    // stays open with its border.
    void OnOK() override;
    void OnCancel() override;
    // The border deleted, the views released; after a successful OK the lower-jaw retention
    // area dialog opens.
    void PostNcDestroy() override;

    CObjTriMesh* m_pModel = nullptr;
    CObjPtCloud* m_pBorder = nullptr;
    bool m_bDone = false;
};
