#pragma once
// Drawing shared by the inspection tools, in the tool's overlay (current OpenGL context): the
// measured objects coloured per point, the picked marker, the colour legend at the right edge of
// the view and the box of the tool's objects for the camera fit.

#include <functional>
#include <string>
#include <vector>

#include "analysis/inspection/CQNLColorScale.h"

class CQNLObject;
class CObjTriMesh;
class CQNLNominalDistances;
class CQNLInteractionElement;
class CInteractionDlg;

// The colour of point (or vertex) i of the object being drawn.
using QnlPointColor = std::function<QnlRgb(int i)>;

// Every point of a point list (kind 1) or an indexed point cloud (kind 17) as a GL point of
// the size, in its colour; other kinds draw nothing. count limits the points drawn.
void QnlDrawColoredPoints(CQNLObject* object, float pointSize, int count, const QnlPointColor& color);
// Every triangle of the mesh, each corner in its vertex's colour: shaded lit with the vertex
// normals (colour material on both faces, light 0; the back diffuse material is set to
// (0.3, 0.3, 0.3, 1) afterwards), otherwise unlit without normals.
void QnlDrawColoredMesh(CObjTriMesh* mesh, bool shaded, const QnlPointColor& color);
// The picked marker: depth test off, one point of the size in (1, 0.1, 0.7).
void QnlDrawPickMarker(const float* position, float pointSize);

// The banner text of a picked point of the measured objects (the engine's lists in their
// order): "Object %s, Point (idx: %i) distance to nominal: %f", or "... undefined"; false (text
// untouched) when the object is not measured or the index is outside its list.
bool QnlDistancePickText(const CQNLNominalDistances& distances, const std::vector<CQNLObject*>& measured,
                         CQNLObject* object, int index, std::string& text);

// The display tools' opening: the dialog's top-left corner on the view's top-left corner (its
// size kept) and the view picking with SHIFT (interaction state 2), drawn by the tool's view.
void QnlStartDisplayTool(CInteractionDlg& tool);

// The union of the objects' bounding boxes, in the order of the tools' GetExtents; false (the
// outputs untouched) for no object.
bool QnlObjectsExtents(const std::vector<CQNLObject*>& objects, float& xmin, float& xmax, float& ymin, float& ymax,
                       float& zmin, float& zmax);

// The orthographic frame 0..10 x 0..10 (depth -10..10) of the legend with depth test and
// lighting off; the destructor restores both matrices and the enable state.
class CQNLLegendFrame {
public:
    // clientWidth: the view's width in pixels; inverse: the "Inverse" display setting.
    CQNLLegendFrame(int clientWidth, bool inverse);
    // The same for the tool's drawing view and the application's "Inverse" setting.
    explicit CQNLLegendFrame(const CQNLInteractionElement& tool);
    ~CQNLLegendFrame();
    CQNLLegendFrame(const CQNLLegendFrame&) = delete;
    CQNLLegendFrame& operator=(const CQNLLegendFrame&) = delete;

    // A bar piece x 9.5..9.75 from y top (colour) down to y bottom (colour).
    void Box(float top, const QnlRgb& topColor, float bottom, const QnlRgb& bottomColor) const;
    // The bar of the signed scale from y 9 down to 1: red, yellow at 7, green at 5, cyan at 3,
    // blue.
    void SignedBar() const;
    // The value as "%.4f", right-aligned to end at the bar, black with "Inverse" else white.
    void Label(float value, float y) const;
    // A text in the same place and colour as a value label.
    void Label(const std::string& text, float y) const;
    // The x where a label of that many characters starts.
    static float LabelX(int characters, int clientWidth);

private:
    int m_nClientWidth;
    bool m_bInverse;
};

// The "%.4f" text of a legend label.
std::string QnlLegendText(float value);
