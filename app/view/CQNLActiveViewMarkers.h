#pragma once
// The marker service of the application: algorithms' diagnostic marker points and lines go to
// the active view of the installed application context, and "redraw" updates every view of
// its document. Nothing happens while there is no active view (headless runs).

#include "core/services/CQNLViewMarkers.h"

class CQNLActiveViewMarkers : public CQNLViewMarkers {
public:
    void ClearMarkers() override;
    void AddMarkerPoint(const float* point, float size, int colorIndex) override;
    void AddMarkerPointRGB(const float* point, float size, int r, int g, int b) override;
    void AddMarkerLine(const float* start, const float* end, float width, int colorIndex) override;
    void AddDebugCloud(const CObjPtCloud* cloud, float size, int colorIndex, int kind) override;
    void RedrawAll() override;

    // Installs the one instance as the process's marker service.
    static void Install();
};
