#pragma once
// Curvature plot of an indexed point cloud (template 279 "Curvature Plot I"): "Calculate
// Curvatures" estimates the curvature of every point with a plane radius in multiples of the
// cloud's average point distance; the pre-segmentation then shows the points at or above a
// threshold percentile in red over grey, and "Plot Curvatures" the fine segmentation: the
// points within a band of percentiles of the curvatures above the threshold, green through
// yellow to red, with the band's values under the colour bar. The document is not changed.
//
// The dispatcher constructs it with the first selected object, creates it from template 279 and
// shows it. ESC or the close box end it.

#include "analysis/CQNLCurvaturePlot.h"
#include "app/view/CInteractionDlg.h"

class CObjPointCloud;

class CCurvPlotDlg : public CInteractionDlg {
public:
    enum {
        IDD = 279,
        IDC_PLANE_RADIUS = 1055,
        IDC_CALCULATE = 1050,
        IDC_PLOT = 1051,
        IDC_PRE_GROUP = 1221,
        IDC_THRESHOLD_LABEL = 1219,
        IDC_THRESHOLD_SLIDER = 1220,
        IDC_THRESHOLD = 1007,
        IDC_FINE_GROUP = 1222,
        IDC_MINIMUM_LABEL = 1215,
        IDC_MINIMUM_SLIDER = 1216,
        IDC_MINIMUM = 1056,
        IDC_MAXIMUM_LABEL = 1217,
        IDC_MAXIMUM_SLIDER = 1218,
        IDC_MAXIMUM = 1057,
    };
    // The five value labels under the colour bar, left to right.
    static constexpr int kBarLabels[5] = {1200, 1201, 1202, 1204, 1205};

    explicit CCurvPlotDlg(CObjPointCloud* cloud);

    bool OnInitDialog() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    void DrawOverlay() override;
    void CloseTool() override { DestroyWindow(); }
    void OnEscape(unsigned, int, unsigned) override { DestroyWindow(); }

    void OnCalculate();
    void OnPlot();
    void SetThreshold(int value);
    void SetMinimum(int value);
    void SetMaximum(int value);

    // The colour of a point of curvature k in the current state; false when it is not drawn.
    bool PointColor(float k, float rgb[3]) const;
    // The curvatures b and c at the minimum and maximum percentiles of the band.
    void Band(float& b, float& c) const;
    // Writes the band's five values under the bar.
    void ShowBarLabels();

    CQNLCurvaturePlot m_Plot;
    int m_nCloudId = -1;
    float m_fAvgDistance = 0.0f;
    int m_nState = 0;
    int m_nThreshold = 0;
    int m_nMinimum = 0;
    int m_nMaximum = 100;

private:
    void EnableFine(bool enable);
    void UpdateViews();
};
