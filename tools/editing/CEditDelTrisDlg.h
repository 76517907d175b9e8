#pragma once
// Delete Triangles (mode 1) and Invert Triangles (mode 0) on template 385, a bare "OK" button:
// SHIFT picks choose triangles of the tool's mesh (drawn red); OK replaces the mesh by a copy
// without them ("Trimmed") or with their orientation reversed ("Inverted"), in one undo step.
// ESC closes without a change.

#include <set>

#include "app/view/CInteractionDlg.h"

class CEditDelTrisDlg : public CInteractionDlg {
public:
    enum { IDD = 385 };

    CEditDelTrisDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    // 1 delete, 0 invert.
    unsigned char m_nMode = 1;
    std::set<int> m_Chosen;
};
