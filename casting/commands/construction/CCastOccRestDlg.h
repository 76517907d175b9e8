#pragma once
// The occlusal rest's border dialog (template 498), opened after the border "OccRestBorder" was
// drawn on a tooth and accepted, or by Edit Element for an element of kind 5. It shows the
// thickness and the offset, lets the user move the border by its control points, and on OK
// builds the plate on the model surface inside the border (lifted by the offset when it
// exceeds 0.001 mm) as the finished element "Occlusal Rest" in the undo step "Occlusal Rest";
// nothing is subtracted from the model. A refused field or a failed build is told to the user
// and the dialog stays open with its border.

#include <string>
#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "objects/CObjPtCloud.h"
#include "tools/curves/CQNLControlPointCorrection.h"

class CCastOccRestDlg : public CCastConstructionDlg {
public:
    // The fields OK accepts; an offset of 0.001 or less builds directly on the surface.
    static constexpr float kMinThickness = 0.1f, kMaxThickness = 5.0f, kMinOffset = 0.0f, kMaxOffset = 5.0f;

    CCastOccRestDlg();
    ~CCastOccRestDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Delete removes the highlighted control point and goes on to the dialog.
    bool PreTranslateKey(unsigned key) override;
    void PostNcDestroy() override;

    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void DrawOverlay() override;

    // The thickness a new rest starts with (the stored default when dimensions are stored).
    static float StartThickness(const CQNLApp* app);
    // The rest must be at least twice as wide as it is thick: the refusal of a border too small.
    static std::string BorderRefusal(const std::vector<CQNLPt>& border, float thickness);

    // Defaults, model and border of the request. -1 without a model or border.
    int InitNewElement();
    // Thickness, offset and border from the element's record; -1 when it cannot be read.
    int InitEditElement();
    // The control-point editor on the border over the model (with its search grid); -1 without
    // a model or border.
    int AttachBorder();
    // The plate on the model inside the border: the model and border are turned so that the
    // surface along the border faces +z (the plate builder judges the border's turn in x-y),
    // built, and the plate turned back. 0, or -1.
    int BuildPlate(float thickness, float offset, CObjTriMesh* plate);

    CObjPtCloud* m_pBorder = nullptr;
    CQNLControlPointCorrection m_ControlPoints;
};
