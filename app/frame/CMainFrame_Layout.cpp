// The three-view layout of the main frame.
#include "app/frame/CMainFrame.h"

#include "app/program/CQNLApp.h"
#include "app/view/CQNLFrameView.h"

void CMainFrame::SplitViews()
{
    if (!m_pHost || !m_pViews[kLeftPane])
        return;
    m_pHost->ShowRightColumn(true);

    CQNLFrameView& left = *m_pViews[kLeftPane];
    left.SetOverlayImageOn(false);
    left.MakeCurrent();
    left.CameraToTopView();

    CQNLFrameView& top = *m_pViews[kRightTopPane];
    top.SetOverlayImageOn(false);
    top.SetPaneRole(1);
    top.SetBackgroundMode(1);
    top.MakeCurrent();
    top.CameraToFrontView();
    top.SetMouseMode(6); // rotation about the screen Y axis
    top.SetCursorKind(1);

    CQNLFrameView& bottom = *m_pViews[kRightBottomPane];
    bottom.SetPaneRole(2);
    bottom.SetBackgroundMode(2);
    bottom.MakeCurrent();
    bottom.CameraToLeftView();
    bottom.SetCursorKind(1);
    bottom.SetOverlayImageOn(true);

    m_bSplit = 1;
    if (m_pApp)
        m_pApp->m_nSplit = 1;
    ArrangeSplits();
}

void CMainFrame::UnsplitViews()
{
    if (!m_pHost || !m_pViews[kLeftPane])
        return;
    // The right column's views keep their cameras, roles and cursors for the next split.
    m_pViews[kLeftPane]->SetOverlayImageOn(true);
    m_pHost->ShowRightColumn(false);
    m_bSplit = 0;
    if (m_pApp)
        m_pApp->m_nSplit = 0;
    if (m_nActivePane != kLeftPane)
        m_nActivePane = kLeftPane;
}

void CMainFrame::ArrangeSplits()
{
    if (m_pHost)
        m_pHost->ArrangeHalves();
}
