#pragma once
// Tool 281 "Detect Sharp Edges" on an indexed point cloud: the user calculates a curvature per
// point (plane radius), segments the points by two percentages (the pre-segmentation chooses
// the part of the curvature range, the fine segmentation the threshold inside it), tracks the
// edges through the points above the threshold (track and correction radius) and filters out
// short ones; OK adds each kept edge as "Sharp Edge %d" (a yellow polyline) in one undo step.
// Radii are multiples of the cloud's average point distance. While curvatures exist the cloud
// is hidden and the tool draws its points (and the edges) itself.

#include "analysis/CQNLSharpEdgeDetection.h"
#include "app/view/CInteractionDlg.h"

class CObjPointCloud;

class CSharpEdgeDetectionDlg : public CInteractionDlg {
public:
    enum {
        IDD = 281,
        IDC_CALCULATE = 1050, IDC_TRACK = 1051, IDC_PLANE_RADIUS = 1055, IDC_TRACK_RADIUS = 1056,
        IDC_CORR_RADIUS = 1059, IDC_PRE_SLIDER = 1220, IDC_PRE_EDIT = 1007, IDC_FINE_SLIDER = 1218,
        IDC_FINE_EDIT = 1057, IDC_MIN_SLIDER = 1223, IDC_MIN_EDIT = 1008,
    };

    explicit CSharpEdgeDetectionDlg(CObjPointCloud* cloud);

    bool OnInitDialog() override;
    void OnOK() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    void DrawOverlay() override;

    void OnCalculateCurvatures();
    void OnTrackEdges();
    // Drops the edges and opens the segmentation and tracking steps (state 1).
    void EnterCurvatureState();

    int m_nState = 0;
    int m_nPreSegmentation = 0;
    int m_nFineSegmentation = 0;
    int m_nMinEdgeLength = 0;
    int m_nLargestEdge = 0;

private:
    void SetPreSegmentation(int value);
    void SetFineSegmentation(int value);
    void SetMinEdgeLength(int value, bool moveSlider);
    void EnableGroup(const std::initializer_list<int>& ids, bool enable);
    void UpdateViews();

    CQNLSharpEdgeDetection m_Detection;
    int m_nCloudId = -1;
    float m_fAvgDistance = 0.0f;
};
