/*
 * Passes marker calls on to whichever view is active at the moment of the call and keeps no state
 * of its own. Markers added before and after a change of the active view therefore end up in
 * different views, and clearing reaches just the current one. A redraw takes another path, through
 * the application context to its document, so it does not depend on an active view. Install has to
 * run before marker calls can arrive here.
 */
#include "app/view/CQNLActiveViewMarkers.h"

#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/view/CQNLView.h"
#include "platform/CQNLAppContext.h"

void CQNLActiveViewMarkers::ClearMarkers()
{
    if (CQNLView* view = QnlActiveView()) {
        view->ClearMarkerPoints();
        view->ClearMarkerLines();
    }
}

void CQNLActiveViewMarkers::AddMarkerPoint(const float* point, float size, int colorIndex)
{
    if (CQNLView* view = QnlActiveView())
        view->AddMarkerPoint(point, size, colorIndex);
}

void CQNLActiveViewMarkers::AddMarkerPointRGB(const float* point, float size, int r, int g, int b)
{
    if (CQNLView* view = QnlActiveView())
        view->AddMarkerPointXYZ(point[0], point[1], point[2], size, r, g, b);
}

void CQNLActiveViewMarkers::AddMarkerLine(const float* start, const float* end, float width, int colorIndex)
{
    if (CQNLView* view = QnlActiveView())
        view->AddMarkerLine(start, end, width, colorIndex);
}

void CQNLActiveViewMarkers::AddDebugCloud(const CObjPtCloud* cloud, float size, int colorIndex, int kind)
{
    if (CQNLView* view = QnlActiveView())
        view->AddDebugCloud(cloud, size, colorIndex, kind);
}

void CQNLActiveViewMarkers::RedrawAll()
{
    const CQNLAppContext* context = QnlAppContext();
    if (CQNLDoc* doc = context ? context->GetDocument() : nullptr)
        doc->UpdateAllViews(0);
}

void CQNLActiveViewMarkers::Install()
{
    // The static object lives until the program ends, so the registered pointer stays valid;
    // another call registers the same object again.
    static CQNLActiveViewMarkers markers;
    SetQnlViewMarkers(&markers);
}
