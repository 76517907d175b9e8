#pragma once
// Diagnostic marks that algorithms leave in the active view (marker points and lines) and the
// request to redraw every view. The application installs the service of its active view; until
// then (tests, batch runs) every call does nothing.

class CQNLViewMarkers {
public:
    virtual ~CQNLViewMarkers() = default;
    virtual void ClearMarkers() {}
    virtual void AddMarkerPoint(const float* point, float size, int colorIndex) {}
    // A marker point in its own colour (channels 0 to 255).
    virtual void AddMarkerPointRGB(const float* point, float size, int r, int g, int b) {}
    virtual void AddMarkerLine(const float* start, const float* end, float width, int colorIndex) {}
    virtual void RedrawAll() {}
};

// The installed service, or one that ignores every call.
CQNLViewMarkers& QnlViewMarkers();
// Installs a service (not owned); null goes back to the silent default.
void SetQnlViewMarkers(CQNLViewMarkers* markers);
