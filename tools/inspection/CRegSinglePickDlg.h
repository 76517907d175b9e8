#pragma once
// Pick tool without controls (template 357): one SHIFT-pick on the measured objects, one on the
// nominal objects, then the measured objects are pre-registered onto the nominal ones from the
// two points and the surface normals there, and the tool closes. ESC before the second pick
// closes it without a change.

#include <vector>

#include "app/view/CInteractionDlg.h"

class CRegSinglePickDlg : public CInteractionDlg {
public:
    CRegSinglePickDlg();

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    void PostNcDestroy() override;
    // The pre-registration by the two picks: 0, or -1 when it failed.
    int PreRegister();

    std::vector<CQNLObject*> m_NominalObjects;
    std::vector<CQNLObject*> m_MeasuredObjects;
    // 0 before the measured pick, 1 after it, 2 after the nominal pick, -1 while closing.
    int m_nPickCount = 0;
    float m_MeasuredPosition[3] = {0, 0, 0}, m_MeasuredNormal[3] = {0, 0, 0};
    float m_NominalPosition[3] = {0, 0, 0}, m_NominalNormal[3] = {0, 0, 0};
};
