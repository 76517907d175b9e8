/*
 * Gathers the settings of a matching of several objects in a window and runs the matching after
 * that window is gone. OnOK moves the edits into members and writes the rotation mask into the
 * candidates, and PostNcDestroy reads those members back to choose mesh or cloud matching. m_bOK
 * links the two: without it the teardown only clears the highlight, ends the interaction and
 * refreshes the views.
 */
#include "tools/inspection/CUniMatchDlg.h"

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLUserInterface.h"
#include "registration/CQNLMultiMatching.h"

bool CUniMatchDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetUpFrame(0);
    SetDlgItemText(IDC_HOPPE_RADIUS, "3.5");
    SetDlgItemText(IDC_SAMPLE_POINTS, "500");
    SetDlgItemText(IDC_THIRD, "1");
    SetDlgItemText(IDC_OVERLAP, "10");
    CheckDlgButton(IDC_FIX_ROTATIONS, 0);
    SetDlgItemText(IDC_SEARCH_RADIUS, "10");
    return true;
}

// Translates the first selected list entry from an object id to a position in m_ListObjects, which
// is what the matching takes. If the ids run 7, 9, 12 and entry 12 is selected, the result is 2.
// An id that no candidate carries gives 0, the same as no selection.
int CUniMatchDlg::FixedCloudIndex() const
{
    const std::vector<int> ids = SelectedIds();
    if (!ids.empty())
        for (size_t i = 0; i < m_ListObjects.size(); ++i)
            if (m_ListObjects[i]->GetId() == ids.front())
                return static_cast<int>(i);
    return 0;
}

void CUniMatchDlg::OnOK()
{
    // Both floats are read before the scan ids are touched, so a refused edit leaves the window
    // open and the candidates unchanged.
    if (!ReadFloat(IDC_HOPPE_RADIUS, m_fHoppeRadius) || !ReadFloat(IDC_SEARCH_RADIUS, m_fSearchRadiusFactor))
        return;
    m_nFixedCloud = FixedCloudIndex();
    m_nSamplePoints = ReadCount(GetDlgItemText(IDC_SAMPLE_POINTS));
    m_nPrecision = ReadCount(GetDlgItemText(IDC_THIRD));
    m_nOverlapMinimum = ReadCount(GetDlgItemText(IDC_OVERLAP));
    // The mask is the low byte of the scan id; the grid size above it stays.
    const int mask = IsDlgButtonChecked(IDC_FIX_ROTATIONS) ? kRotationsFrozen : 0;
    // With rotations frozen a scan id of 0x1205 becomes 0x1238, without it 0x1200; a mask left
    // from an earlier run is thus replaced, not merged.
    for (CQNLObject* o : m_ListObjects)
        o->m_nScanId = (o->m_nScanId & ~0xFF) | mask;
    // Has to be set before DestroyWindow, because PostNcDestroy tests it to decide whether to
    // match.
    m_bOK = true;
    DestroyWindow();
}

void CUniMatchDlg::PostNcDestroy()
{
    ClearHighlight();
    EndInteraction();
    if (m_bOK) {
        CQNLMultiMatching matching;
        matching.m_bSingleProjections = m_bSingleProjections;
        matching.m_bKeepMasks = true;
        const int result =
            m_bMeshes ? matching.MatchMeshes(m_ListObjects, m_fSearchRadiusFactor, m_fHoppeRadius, m_nSamplePoints,
                                             m_nPrecision, m_nOverlapMinimum, m_nFixedCloud)
                      : matching.MatchClouds(m_ListObjects, m_fSearchRadiusFactor, m_fHoppeRadius, m_nSamplePoints,
                                             m_nPrecision, m_nOverlapMinimum, m_nFixedCloud);
        // A matching that moved nothing says why (ESC needs no word).
        if (result == CQNLMultiMatching::kNoOverlap)
            AfxMessageBox(m_ListObjects.size() < 2 ? kTooFewText : kNoOverlapText, MB_OK | MB_ICONWARNING);
        else if (result < 0 && result != CQNLMultiMatching::kStoppedByEsc)
            AfxMessageBox(kFailedText, MB_OK | MB_ICONWARNING);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
