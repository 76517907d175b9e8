#pragma once
// Tool dialog 222 "Compare With Nominal" of the scan evaluation: the distance of every point of
// the measured clouds and meshes to the nominal objects, computed once when the dialog opens,
// shown on a continuous colour scale (or in three colours of a tolerance) with a legend, the
// value of a SHIFT-picked point, and a report in the log with the share of points within the
// tolerance. The creator calls SetOptions, fills m_Nominal, gives the measured objects to
// SetObjects, creates the window from template 222 and shows it.

#include <memory>
#include <string>
#include <vector>

#include "analysis/inspection/CQNLColorScale.h"
#include "analysis/inspection/CQNLNominalDistances.h"
#include "app/view/CInteractionDlg.h"
#include "platform/CQNLNumberFields.h"
#include "tools/inspection/AdvancedFold.h"

class CComparePointSTLDlg : public CInteractionDlg {
public:
    enum {
        IDD = 222,
        IDC_RANGE_SLIDER = 1067,
        IDC_RANGE = 1139,
        IDC_RESOLUTION_SLIDER = 1068,
        IDC_RESOLUTION = 1140,
        IDC_REPORT = 1308,
        IDC_MORE = 1309,
        IDC_ADVANCED = 1310,
        IDC_DISPLAY_RANGE = 1314,
        IDC_TOLERANCE = 1317,
        IDC_HIDE_NOMINAL = 1311,
        IDC_HIDDEN_LINE = 1312,
        IDC_SHADING = 1375,
    };

    CComparePointSTLDlg();

    void SetOptions(int hideNominal, float maxDistance, int resolution, unsigned char drawNominal);

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnButtonClicked(int id) override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditFocusLost(int id) override;
    // The display range runs from 0 to the largest distance checked, the colour range from 0 to
    // the display range.
    const CQNLNumberField* NumberField(int id) const override;
    void PostNcDestroy() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    void OnReport();
    // The share in percent of all values (undefined ones included) whose magnitude is below the
    // tolerance; 0 with tolerance 0 or no values.
    float PercentWithinTolerance() const;
    // The colour of a value with the current range, tolerance and scale ends.
    QnlRgb PlotColor(float v) const;

    std::vector<CQNLObject*> m_Nominal;
    const CQNLNominalDistances* Distances() const { return m_pDistances.get(); }

    int m_nHideNominal = 0;
    float m_fMaxDistance = 0.0f;
    int m_nResolution = 4;
    unsigned char m_bDrawNominal = 0;
    float m_fDisplayRange = 0.0f;
    float m_fColorRange = 0.0f;
    float m_fTolerance = 0.0f;
    float m_fPositiveEnd = 0.0f;
    float m_fNegativeEnd = 0.0f;
    int m_nHiddenLine = 1;
    int m_nShading = 0;
    int m_nActive = 0;
    bool m_bPicked = false;
    float m_Picked[3] = {0, 0, 0};
    std::string m_PickText;

private:
    void ShowAdvanced(bool expanded);
    void SetRangeSlider();
    void DrawLegend();
    void UpdateViews();

    std::unique_ptr<CQNLNominalDistances> m_pDistances;
    mutable CQNLStateNumberField m_DisplayRangeField, m_ColorRangeField;
    CQNLAdvancedFold m_Fold;
};
