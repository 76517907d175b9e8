#pragma once
// Tool dialog 367: one value per point of the tool's point lists and per vertex of its meshes,
// drawn by the dialog in the colour of the value, with a legend of nine values at the right
// edge of the view. SHIFT-picking a point shows its value in the banner, ENTER hides and shows
// the document's other objects, ESC or "Close" ends the tool.
//
// The opener constructs it with new, calls SetObjects with the tool objects, sets m_strCaption
// (and m_bHideOthers, m_bZeroWhite where wanted), gives the values to SetValues (an empty list:
// the points' states / 1000), creates it from template 367 and may show it; the tool works from
// the view also when its window stays hidden. The scale is signed (blue, cyan, green at 0,
// yellow, red) when the values have both signs, else unsigned (red at the minimum, yellow,
// green at the maximum).

#include <string>
#include <vector>

#include "analysis/inspection/CQNLColorScale.h"
#include "app/view/CInteractionDlg.h"

class CDisplayConfValDlg : public CInteractionDlg {
public:
    enum {
        IDD = 367,
        IDC_RESOLUTION_SLIDER = 1068,
        IDC_RESOLUTION = 1140,
        IDC_HIDDEN_LINE = 1312,
        IDC_SHADING = 1375,
    };
    // Point states are confidences in thousandths.
    static constexpr float kConfidenceScale = 1000.0f;

    CDisplayConfValDlg();
    ~CDisplayConfValDlg() override;
    // The value display that exists now (a tool: at most one at a time), or null.
    static CDisplayConfValDlg* GetOpenDisplay();

    // Copies the values. A list shorter than the points of the tool objects is refused (false,
    // nothing kept): call SetObjects first.
    bool SetValues(const std::vector<float>& values);
    const std::vector<float>& GetValues() const { return m_Values; }

    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditFocusLost(int id) override;
    bool PreTranslateKey(unsigned key) override;
    void PostNcDestroy() override;

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;

    // Hides the other objects, or gives them their visibility back.
    void ToggleOthers();
    // The colour of a value on the scale chosen at opening.
    QnlRgb ColorOf(float v) const;
    // The nine legend values from the bottom.
    std::vector<float> LegendValues() const;

    std::string m_strCaption;
    bool m_bHideOthers = false;
    bool m_bZeroWhite = false;

    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
    bool m_bSigned = false;
    int m_nResolution = 4;
    int m_nHiddenLine = 1;
    int m_nShading = 0;
    int m_nActive = 0;
    bool m_bMarkerShown = false;
    float m_Marker[3] = {0, 0, 0};
    std::string m_PickText;

private:
    // Points of an object that carry values: a point list's points, a mesh's vertices.
    static int PointCount(const CQNLObject* object);
    int TotalPoints() const;
    void ValuesFromPointStates();
    void HideObjects();
    void RestoreObjects();
    void HideOthers();
    void DrawLegend();
    void UpdateViews();

    std::vector<float> m_Values;
    std::vector<int> m_SavedToolVisibility;
    std::vector<int> m_SavedOtherVisibility;
    std::vector<CQNLObject*> m_Others;
};
