#pragma once
// The finish-line dialog (template 499): a triangular ridge swept along the contour the user
// draws, marking where the resin part of the denture meets the framework. Its apex can be
// tilted by the trackbar ("Angle:", -45..45 degrees) or locally by the wheel (2 degrees a
// notch). Element kind 3 of the construction record.

#include <vector>

#include "casting/commands/common/CCastCurveElementDlg.h"

constexpr int IDC_FINISH_WIDTH = 1634;
constexpr int IDC_FINISH_HEIGHT = 1632;
constexpr int IDC_FINISH_ANGLE = 1067;

class CCastFinishingEdgeDlg : public CCastCurveElementDlg {
public:
    static constexpr const char* kTitle = "Finish Line";

    CCastFinishingEdgeDlg();
    ~CCastFinishingEdgeDlg() override;

    void InitNewElement() override;
    void InitEditElement() override;
    // -1: every point the dialog's width, height and angle; otherwise the previous build's.
    void CalcPointSizes(int index) override;
    int ProfileKind() const override { return CCastVolume::kFinishLine; }
    const std::vector<float>* SourceAngles() override { return &m_PointAngles; }
    void WheelDeltas(float x, float& width, float& height, float& angle) const override;
    void StoreDimensions(const CObjTriMesh& unsubtracted, float offset) override;
    // The finish line's bar must be at least as long as it is wide.
    std::string ContourRefusal(const std::vector<CQNLPt>& contour) const override;

    void OnEditFocusLost(int id) override;
    void OnSelectionChanged(int id) override;
    // The trackbar while the thumb moves.
    void OnSliderMoved(int id, int pos) override;

    float m_fWidth = 1.8f;
    float m_fHeight = 2.0f;
    int m_nAngle = 0; // degrees
    // The tilt of every point of the smoothed curve (radians).
    std::vector<float> m_PointAngles;

private:
    void ShowValues();
    void SetVolumeLimits(bool heightToo);
};
