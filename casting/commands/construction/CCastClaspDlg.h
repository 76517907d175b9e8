#pragma once
// The clasp dialog (template 497): clasps (mode 0), lower bases (mode 1) and connectors
// (mode 2), bars of a half-round or half-drop section swept along the contour the user draws,
// tapered at the arm ends by the type ("Double-Armed" both ends, "Single-Armed1" the start,
// "Single-Armed2" the end, "Constant" none). All three are element kind 4 of the construction
// record; the mode tells them apart.

#include "casting/commands/common/CCastCurveElementDlg.h"

constexpr int IDC_CLASP_PROFILE = 1373;
constexpr int IDC_CLASP_TYPE = 1374;
constexpr int IDC_CLASP_WIDTH = 1632;
constexpr int IDC_CLASP_HEIGHT = 1634;

class CCastClaspDlg : public CCastCurveElementDlg {
public:
    enum { kClasp = 0, kLowerBase = 1, kConnector = 2 };
    enum { kHalfRound = 0, kHalfDrop = 1 };
    enum { kDoubleArmed = 0, kSingleArmed1 = 1, kSingleArmed2 = 2, kConstant = 3 };
    // The arm ends taper over this length.
    static constexpr float kTaperLength = 5.0f;

    CCastClaspDlg();
    ~CCastClaspDlg() override;

    // The title of a mode: "Clasp", "Lower Base", "Connector".
    static const char* Title(int mode);

    void InitNewElement() override;
    void InitEditElement() override;
    void CalcPointSizes(int index) override;
    int ProfileKind() const override { return m_nProfile; }
    void WheelDeltas(float x, float& width, float& height, float& angle) const override;
    void StoreDimensions(const CObjTriMesh& unsubtracted, float offset) override;
    // A bar shorter than it is wide is a blob: the contour must be at least the bar's width long.
    std::string ContourRefusal(const std::vector<CQNLPt>& contour) const override;

    // Width and height fields when they lose the focus; the combo boxes.
    void OnEditFocusLost(int id) override;
    void OnSelectionChanged(int id) override;

    // The taper of the type at the arm ends, from the dialog's sizes, on the smoothed curve.
    void ApplyTaper();

    int m_nMode = kClasp;
    float m_fHalfWidth = 1.0f;
    float m_fHeight = 1.0f;
    int m_nProfile = kHalfRound;
    int m_nType = kDoubleArmed;

private:
    // The fields, the combo boxes and the title.
    void ShowValues();
    // The volume's limits [half width / 3, 3 x half width] and the cap mode of the mode.
    void SetVolumeLimits();
};
