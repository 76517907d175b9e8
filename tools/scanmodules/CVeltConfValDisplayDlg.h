#pragma once
// Tool dialog 353 "Display Confidence Values": draws the points of the first selected cloud
// over the scene in the colour of their int state (confidence values or weights of a scan),
// from red at the minimum through yellow to green at the maximum, grey below the range and dark
// green above it. The user sets the point size (slider 1068 and edit 1140, 1 to 10 pixels) and
// the range (edits 1374 minimum, 1375 maximum); a pick reports the point's value in the status
// bar, with CTRL also the normals of the points within 15 average point distances.
//
// The opener constructs it with new, calls SetObjects with the selection (a point list first)
// and creates it from template 353; it changes no object.

#include <vector>

#include "analysis/inspection/CQNLColorScale.h"
#include "app/view/CInteractionDlg.h"

class CObjPtCloud;
struct CQNLPt;

class CVeltConfValDisplayDlg : public CInteractionDlg {
public:
    enum {
        IDD = 353,
        IDC_POINT_SIZE_SLIDER = 1068,
        IDC_POINT_SIZE = 1140,
        IDC_MIN_VALUE = 1374,
        IDC_MAX_VALUE = 1375,
        IDC_SCALE_LEFT = 1203,
        IDC_SCALE_75 = 1206,
        IDC_SCALE_MIDDLE = 1207,
        IDC_SCALE_25 = 1208,
        IDC_SCALE_RIGHT = 1209,
    };

    CVeltConfValDisplayDlg();

    bool OnInitDialog() override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditFocusLost(int id) override;
    void PostNcDestroy() override;

    void DrawOverlay() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;

    // The plot colour of a state for the range min .. max. A range narrower than 2 (a cloud of
    // equal states) has no half range: the points inside it are drawn yellow. Typed ranges are
    // kept at least 2 wide.
    static QnlRgb ColorOf(int state, int minimum, int maximum);
    // Writes the five scale values under the colour bar, maximum on the left.
    void UpdateScaleTexts();

    int m_nActive = 0;
    int m_nPointSize = 2;
    int m_nMaxValue = 0;
    int m_nMinValue = 0;
    CObjPtCloud* m_pCloud = nullptr;
    bool m_bPicked = false;
    float m_PickedPoint[3] = {0, 0, 0};
    // The points shown with their normals (pointers into the cloud).
    std::vector<CQNLPt*> m_Neighbours;

private:
    void UpdateViews();
    // The cloud's average point distance, computed when not known.
    float AveragePointDistance();
};
