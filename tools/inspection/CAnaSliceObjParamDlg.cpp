/*
 * Ties the two edits to their members and lets the base class accept the input only after the
 * slice distance has passed a count of the resulting planes.
 */
#include "tools/inspection/CAnaSliceObjParamDlg.h"

#include "meshing/CQNLSlicing.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

CAnaSliceObjParamDlg::CAnaSliceObjParamDlg() : CQNLValueDlg(IDD)
{
    BindFloat(IDC_NEIGHBOURHOOD, &m_fNeighbourhood);
    BindFloat(IDC_SLICE_DISTANCE, &m_fSliceDistance);
}

bool CAnaSliceObjParamDlg::OnInitDialog()
{
    CQNLValueDlg::OnInitDialog();
    if (m_nNoCloud)
        for (const int id : {IDC_NEIGHBOURHOOD, IDC_NEIGHBOURHOOD_LABEL, IDC_NEIGHBOURHOOD_UNIT})
            EnableDlgItem(id, false);
    return true;
}

void CAnaSliceObjParamDlg::OnOK()
{
    // The number of slices is checked before the fields are taken, so a refused distance
    // leaves the caller's values as they were.
    float s = 0.0f;
    // If the field cannot be read as a number, the count is skipped and the decision is left to
    // the base class.
    if (GetDlgItemFloat(IDC_SLICE_DISTANCE, s)) {
        // The count is a long long because a tiny distance exceeds an int: an extent of 100 at
        // 1e-9 makes about 1e11 planes.
        const long long planes = CQNLSlicing::PlaneCount(m_fMinimum, m_fMaximum, s);
        if (planes < 1 || planes > CQNLSlicing::kMaxSlices) {
            AfxMessageBox(StrFormat("Please enter a slice distance above 0 that gives at most %d slices.",
                                    CQNLSlicing::kMaxSlices));
            GotoDlgCtrl(IDC_SLICE_DISTANCE);
            return;
        }
    }
    CQNLValueDlg::OnOK();
}
