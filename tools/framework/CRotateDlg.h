#pragma once
// The rotation tool (template 422 "Rotation", command 32927 "Rotate"): an angle of 0 to 360
// degrees by slider or edit, about the X, Y or Z direction through the origin, each object's
// centre or a custom point (typed or picked). OK adds the rotated copies under "Rotating" with
// the group "Rotated".

#include "tools/framework/CObjectTrafoDlg.h"

class CRotateDlg : public CObjectTrafoDlg {
public:
    CRotateDlg();

    // Slider 0 .. 100, X-Axis and Origin, custom point off.
    bool OnInitDialog() override;
    void OnEditFocusLost(int id) override;
    void UpdatePreview() override;

    // 1 while the angle edit last held a non-number or a value outside 0 .. 360.
    unsigned char m_bRangeError = 0;

protected:
    const char* UndoName() const override { return "Rotating"; }
    const char* GroupName() const override { return "Rotated"; }
    bool IsIdentity() const override;
    bool RefuseParameters() override;
    const int* CustomPointEdits() const override;

private:
    void OnAngleSlider(int pos);
};
