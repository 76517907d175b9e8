#pragma once
// Modal dialog 338 "Slice Objects": the neighbourhood factor of the cloud sections (edit 1086,
// "Neighborhood:" 1088, "* avg Pointdistance" 1089) and the slice distance (edit 1087, "mm").
// With the no-cloud flag set (no point cloud among the objects) the neighbourhood edit and its
// two labels are disabled. The caller sets the fields and the objects' extent along the slicing
// direction before DoModal and reads the fields after IDOK.
//
// A slice distance that is not above 0, or that would cut the extent into more than
// CQNLSlicing::kMaxSlices slices, is refused with a message and the dialog stays open.

#include "tools/parameters/CQNLValueDlg.h"

class CAnaSliceObjParamDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 338,
        IDC_NEIGHBOURHOOD = 1086,
        IDC_SLICE_DISTANCE = 1087,
        IDC_NEIGHBOURHOOD_LABEL = 1088,
        IDC_NEIGHBOURHOOD_UNIT = 1089,
    };

    CAnaSliceObjParamDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    float m_fNeighbourhood = 1.0f;
    float m_fSliceDistance = 0.1f;
    int m_nNoCloud = 0;
    // The extent of the objects along the direction, measured from the plane's point.
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
};
