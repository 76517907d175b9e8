#pragma once
// "Create IO Curve" (template 444): a dental-arch curve (two legs of the line length joined by
// an arc of the circle radius, the legs at the half-line angle) anchored at the first point of
// the tool's first object, previewed in every view while its three values are edited (each
// taken when its edit is left). OK adds
// the curve as "Jaw Curve" in group "Created"; Cancel and ESC add nothing.

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CIOCreateCrvDlg : public CInteractionDlg {
public:
    CIOCreateCrvDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnEditFocusLost(int id) override;
    void DrawOverlay() override;

    // Rebuilds the preview from the three values at the anchor (empty without an anchor).
    void UpdateCurve();

    CObjPtCloud m_Preview;
    float m_fLineLength = 33.0f;    // mm
    float m_fHalfLineAngle = 17.0f; // degrees
    float m_fCircleRadius = 18.5f;  // mm

private:
    // Takes the edit's number into its value; true when the value changed.
    bool TakeEdit(int id);
};
