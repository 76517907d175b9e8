#pragma once
// Diagnostic marks that algorithms leave in the active view (marker points, lines and clouds) and the
// request to redraw every view. The application installs the service of its active view; until
// then (tests, batch runs) every call does nothing.

class CObjPtCloud;

class CQNLViewMarkers {
public:
    virtual ~CQNLViewMarkers() = default;
    virtual void ClearMarkers() {}
    virtual void AddMarkerPoint(const float* point, float size, int colorIndex) {}
    // A marker point in its own colour (channels 0 to 255).
    virtual void AddMarkerPointRGB(const float* point, float size, int r, int g, int b) {}
    virtual void AddMarkerLine(const float* start, const float* end, float width, int colorIndex) {}
    // A copy of the cloud drawn as points (kind 0), a polyline (1) or a closed polyline (2);
    // size and colour index -1 keep the cloud's own.
    virtual void AddDebugCloud(const CObjPtCloud* cloud, float size, int colorIndex, int kind) {}
    virtual void RedrawAll() {}
};

// The installed service, or one that ignores every call.
CQNLViewMarkers& QnlViewMarkers();
// Installs a service (not owned); null goes back to the silent default.
void SetQnlViewMarkers(CQNLViewMarkers* markers);
