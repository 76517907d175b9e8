#pragma once
// What the analytic primitive objects (sphere, circle, ellipse, line, box, plane, cylinder,
// cone) share: the frame of a direction, their drawing conventions (wireframe line width,
// shaded state, highlight colour, stippled axis lines, the label), the lines of their
// information texts, their fixed-size records and their duplication into the document.

#include <string>

#include "core/model/CQNLObject.h"

class CFile;
class CObjPtCloud;
class CQNLQTrafo;

namespace QnlPrimitive {

// pi in single precision, as the sampling angles are computed.
constexpr float kPi = 3.14159265358979f;

// The in-plane axes u and v of the frame of direction n (QnlFrameMath::RotationToDirection);
// x and y for a direction shorter than 1e-4, which has no frame of its own.
void FrameOfDirection(const float* n, float* u, float* v);
// c + r cos t u + r sin t v.
void CirclePoint(const float* c, const float* u, const float* v, float r, float t, float* out);
// c + x u + y v.
void InPlanePoint(const float* c, const float* u, const float* v, float x, float y, float* out);

// Maps a point (rotation and translation) / a direction (rotation only), in place.
void MapPoint(const CQNLQTrafo& trafo, float* p);
void MapDirection(const CQNLQTrafo& trafo, float* d);
// The in-plane turn theta that a transformation adds to angles measured in the frame of a
// direction: the rotated frame axis u of oldDir is cos theta u' + sin theta v' in the frame
// (u', v') of the rotated direction newDir. An angle phi measured from u towards v becomes
// phi + theta.
float InPlaneTurn(const CQNLQTrafo& trafo, const float* oldDir, const float* newDir);

// Line width = point size while alive, 1 afterwards.
class CWireframe {
public:
    explicit CWireframe(float pointSize);
    ~CWireframe();
    CWireframe(const CWireframe&) = delete;
    CWireframe& operator=(const CWireframe&) = delete;
};

// Lighting, light 0 and the depth test on while alive; afterwards lighting and light 0 off and
// the depth test off again only when it was off before.
class CShaded {
public:
    CShaded();
    ~CShaded();
    CShaded(const CShaded&) = delete;
    CShaded& operator=(const CShaded&) = delete;

private:
    bool m_bDepthWasOn;
};

// The colour of a selected object: (1.0, 0.1, 0.7).
void SetHighlightColour();
// An axis or centre line from a to b, stippled with factor 3 and pattern 0x0F0F.
void DrawStippledLine(const float* a, const float* b);
// The object's display name with font 0 at the point.
void DrawLabel(const CQNLObject& object, const float* at);
// Pushes the modelview and moves it to base, turned so that local x, y and z run along u, v
// and d / |d| of the frame of d; false (nothing pushed) for a zero axis.
bool PushAxisFrame(const float* base, const float* d);

// A GLU cylinder (draw style GLU_LINE or GLU_FILL) from base along d with the two radii and
// height |d|, in the axis frame; nothing for a zero axis.
void DrawQuadricCylinder(const float* base, const float* d, float baseRadius, float topRadius, int slices,
                         int stacks, int style);

// The drawing conventions of a surface primitive: pass 1 draws the wireframe for display
// mode 13 and the shaded form for 6, pass 2 the wireframe, pass 7 the box (when asked), the
// highlight colour and the wireframe. False for any other pass (nothing drawn).
template <class Wire, class Shaded>
bool DrawSurface(CQNLObject& object, int mode, bool boxInHighlight, Wire&& wire, Shaded&& shaded)
{
    switch (mode) {
    case CQNLObject::kDrawFull:
        if (object.GetDisplayMode() == CQNLObject::kSurfaceWireframe)
            wire();
        else if (object.GetDisplayMode() == CQNLObject::kFlat)
            shaded();
        return true;
    case CQNLObject::kDrawReduced:
        wire();
        return true;
    case CQNLObject::kDrawHighlight:
        if (boxInHighlight)
            object.DrawBoundingBox();
        SetHighlightColour();
        wire();
        return true;
    default:
        return false;
    }
}

// Information lines: label, "%8.3f %8.3f %8.3f" (or "%8.3f") and "\n".
std::string VectorLine(const char* label, const float* v);
std::string ScalarLine(const char* label, float value);

// A fixed-size record: all bytes or nothing (false, buffer contents undefined).
bool ReadBytes(CFile& file, void* buffer, size_t size);
bool WriteBytes(CFile& file, const void* buffer, size_t size);

// Adds the copy to the source's document (names and display attributes from the source,
// recorded in the undo step), then sets its group name and the source's display mode.
// 0, or -1 (copy deleted) when the source belongs to no document.
int AddDuplicate(CQNLObject* source, CQNLObject* copy, const std::string& group);
// Curve-like primitives (circle, ellipse) keep their samples as a closed polyline:
// MarkClosedPolyline makes a freshly filled sample cloud one (display mode 5, "Line closed");
// PickSamples picks it as a polyline (element and position code -1); DrawSamples draws it in
// the object's point size after, in pass 7, the box and the highlight colour; false for passes
// that draw nothing.
void MarkClosedPolyline(CObjPtCloud& samples);
float PickSamples(CObjPtCloud& samples, const float* origin, const float* dir, float tol2, int& element, int& second,
                  float* hit);
bool DrawSamples(CQNLObject& object, CObjPtCloud& samples, int mode);
// Stores the box of the cloud's points as the object's box.
void BoxFromSamples(CObjPtCloud& samples, CQNLObject& object);

// Gives the copy the box of the source.
void CopyBox(const CQNLObject& source, CQNLObject& copy);
// The group of a copied primitive: the source's group followed by ", copied".
std::string CopiedGroup(const CQNLObject& source);

} // namespace QnlPrimitive
