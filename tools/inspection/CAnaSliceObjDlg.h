#pragma once
// Modeless window 339 "Slicing": the cross sections of the objects along a direction, one
// plane at a time. The opener sets the objects, the plane's point and normal, the no-cloud
// flag, the slice distance and the neighbourhood factor, then creates the window; opening it
// cuts the sections (CQNLSlicing). The slider (1 to the number of planes) chooses the plane,
// starting at the plane through the point; the views draw that plane's sections. Close ends
// the tool.
//
// This is the part of the slice analysis that the slicing itself needs; the analysis of the
// sections belongs to the inspection tools.

#include "app/view/CInteractionDlg.h"
#include "meshing/CQNLSlicing.h"

class CAnaSliceObjDlg : public CInteractionDlg {
public:
    enum {
        IDD = 339,
        IDC_SLICE_SLIDER = 1090,
        IDC_SLICE_TEXT = 1091,
    };

    CAnaSliceObjDlg();

    // Cuts the sections and shows the plane through the point.
    bool OnInitDialog() override;
    void OnSliderMoved(int id, int pos) override;
    // The current plane's sections: polylines as lines, cloud sections as points.
    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    // The list entry shown (0 .. count - 1), -1 when there is none.
    int GetCurrentSlice() const { return m_nCurrent; }
    const CQNLSlicing& GetSlicing() const { return m_Slicing; }

    float m_Point[3] = {0, 0, 0};
    float m_Normal[3] = {0, 0, 1};
    int m_nNoCloud = 0;
    float m_fSliceDistance = 0.1f;
    float m_fNeighbourhood = 1.0f;

private:
    void ShowSlice(int index);

    CQNLSlicing m_Slicing;
    int m_nCount = 0;
    int m_nCurrent = -1;
};
