#pragma once
// Base of every mouse and keyboard tool. The main frame makes one element the active element
// of all three views; each view hands it every mouse, key, size and paint event before (or
// instead of) its own camera handling. The element holds the objects the tool works on, the
// tool's help-text lines, and picks objects under the cursor: by a ray through the cursor, or
// combined with an OpenGL selection render of mesh triangles and cloud points.
//
// Coordinates x, y are client pixels of a view (y downwards); flags are the mouse key flags
// (MK_LBUTTON 1, MK_RBUTTON 2, MK_SHIFT 4, MK_CONTROL 8, MK_MBUTTON 16).
//
// Sources: CQNLInteractionElement.cpp (life, drawing helpers, ending), _Pick.cpp (picking).

#include <string>
#include <utility>
#include <vector>

#include "core/model/CQNLBase.h"

class CQNLObject;
class CObjTriMesh;
class CObjPtCloud;

class CQNLInteractionElement : public CQNLBase {
public:
    // One hit of the selection render: element (triangle or point) j of object i, nearest
    // window depth of the hit.
    struct SelectHit {
        int element = 0;
        int object = 0;
        float depth = 0;
    };

    // The document, the active view (the element's view) and the application are those of the
    // captured application context; no objects, no help texts, no edited or pick object.
    CQNLInteractionElement();
    ~CQNLInteractionElement() override = default;

    // ---- Operations the views call (the base does nothing unless said otherwise) ----------
    virtual void OnScreenClick(int x, int y, unsigned flags) {}
    // A pick hit: object, index (mesh: nearest vertex of the hit triangle; point list: the
    // point), code (mesh: the triangle; point list: -1), hit point.
    virtual void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) {}
    virtual void OnMiddlePick(CQNLObject* object, int index, int code, float* hit, unsigned flags) {}
    virtual void OnBeforePick(int x, int y, unsigned flags) {}
    virtual void DrawOverlay() {}
    virtual void DrawInScene() {}
    virtual void OnRectStart(int x, int y) {}
    virtual void OnDrag(int x, int y, unsigned flags) {}
    virtual void OnDragEnd(int x, int y) {}
    virtual void OnShiftLButtonDown(int x, int y) {}
    virtual void OnRightDrag(int x, int y, unsigned flags) {}
    virtual void OnTransformEnd(int x, int y) {}
    virtual void Reserved1() {}
    virtual void OnMouseMove(int x, int y, unsigned flags) {}
    virtual void OnInteractionStateEnd(int redraw) {}
    virtual void OnTransformButtonDown(int x, int y) {}
    // Closes the tool (the tool dialog's Cancel).
    virtual void CloseTool() {}
    // ESC in a view (through the default OnKeyDown).
    virtual void OnEscape(unsigned key, int repeat, unsigned flags) {}
    virtual void OnDoubleClickPick(unsigned flags, int x, int y) {}
    virtual void OnViewResized() {}
    // The tool's own box for the camera fit; false when it adds none.
    virtual bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
    {
        return false;
    }
    // Right button released over the object list box of a tool dialog.
    virtual void OnListRButtonUp(unsigned flags, int x, int y) {}
    virtual void OnLButtonUp(int x, int y, unsigned flags) {}
    virtual void OnLButtonDown(int x, int y, unsigned flags) {}
    virtual void Reserved2() {}
    // True lets a left drag rotate the camera while the view allows camera drags for tools.
    virtual bool WantsCameraDrag() { return false; }
    virtual void OnRButtonDown(int x, int y, unsigned flags) {}
    virtual void OnMButtonDown(int x, int y, unsigned flags) {}
    virtual void PlaceBesideView() {}
    // Every key down in a view, before the view's own keys; ESC goes on to OnEscape.
    virtual void OnKeyDown(unsigned key, int repeat, unsigned flags);
    virtual void OnKeyUp(unsigned key, int repeat, unsigned flags) {}
    // First on every wheel message (point in screen pixels); 1 consumes it.
    virtual int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) { return 0; }
    virtual void OnLButtonDblClk(unsigned flags, int x, int y) {}
    virtual void ToggleAntagonist() {}
    // Asked before the document closes; false refuses.
    virtual bool CanClose(int ask) { return true; }
    // The modelling tool's slider step by the wheel, asked while the frame's modelling-tool
    // mode is 2 (after OnMouseWheel); nonzero consumes the wheel.
    virtual int OnWheelChangeSlider(int delta) { return 0; }

    // ---- Operations of the element ----------------------------------------------------------

    // Replaces the element's objects by a copy of the list (borrowed from the document). The ids
    // of those in the document are kept: an object that has left the document since is taken
    // off the list before the element picks or draws for selection, never read.
    void SetObjects(const std::vector<CQNLObject*>& objects);
    // Takes every object off the list (and the pick and edited object) that SetObjects found in
    // the document and whose id no longer names it there.
    void ForgetRemovedObjects();
    const std::vector<CQNLObject*>& GetObjects() const { return m_Objects; }
    // Ends the tool's hold on the views: no active element in the frame, marker clearing
    // allowed again, the document's tool flag 0, no cached frame, no camera drags for tools,
    // status pane 1 empty, the view's interaction state left (kind not -1); not registered.
    void EndInteraction();
    // Shows or hides the help lines and redraws all views.
    void ToggleHelpText();
    // The help lines upwards from 50 pixels above the bottom edge of the drawing view.
    void DrawHelpText();
    // A translucent red banner along the bottom of the drawing view with the text on it.
    void DrawHintBanner(std::string text);
    // Emit a mesh triangle (normal and corners) or a cloud point as vertices (inside the
    // caller's begin/end pair).
    static void DrawTriangle(const CObjTriMesh* mesh, int triangle);
    static void DrawCloudVertex(const CObjPtCloud* cloud, int point);

    // ---- Picking (CQNLInteractionElement_Pick.cpp) ----------------------------------------------
    // Every pick makes the element's view current and uses its camera.

    // The nearest object of the element's list along the ray through the cursor (ties keep
    // the earlier object); null when nothing is hit (outputs untouched).
    CQNLObject* PickUnderCursor(int x, int y, int& index, int& code, float* hit);
    // The same over the given list, also giving the hit's distance.
    CQNLObject* PickUnderCursorFromList(std::vector<CQNLObject*> objects, int x, int y, int& index, int& code,
                                        float* hit, float& distance);
    // Kind 0: OnScreenClick. Otherwise OnBeforePick, the ray pick and OnPick on a hit.
    void HandlePick(int x, int y, unsigned flags);
    // OnBeforePick, the ray pick and OnMiddlePick (flags 0) on a hit.
    void HandleMiddlePick(int x, int y, unsigned flags);
    // Ray pick of the other objects combined with a selection render of the mesh triangles
    // and cloud points; the nearer of the two wins.
    CQNLObject* PickInSelectMode(int x, int y, int& index, int& code, float* hit);
    // The selection render of a 14 x 14 pixel square around the cursor; hits nearest first.
    void PickTriangleSelect(int x, int y, std::vector<SelectHit>& hits);
    // Draws every mesh triangle and cloud point of the element's list with its names.
    void DrawForSelection(int x, int y);
    // Turns the select buffer's records into hits sorted by ascending depth.
    static void CollectSelectHits(const unsigned* buffer, int records, std::vector<SelectHit>& hits);
    // The vertex (mesh index) of triangle t of the pick object nearest to the point.
    int NearestVertexOfTriangle(int triangle, const float* point) const;

    // ---- State ---------------------------------------------------------------------------------
    // The wheel zooms the camera even in the views' drawing states.
    bool m_bWheelZoom = false;
    // The construction element reopened for editing (null for a new element).
    CQNLObject* m_pEditedObject = nullptr;
    // The document's tool flag when the tool opened.
    int m_nSavedToolActive = 0;
    // The object of the last selection-mode hit.
    CQNLObject* m_pPickObject = nullptr;
    // -1 none, 0 screen drawing, 1 picking, 2 rectangle.
    int m_nInteractionKind = -1;
    // True while the element is the views' active element.
    bool m_bRegistered = false;
    // The view that draws or sent the last mouse move.
    CQNLView* m_pDrawingView = nullptr;
    // The objects the tool works on and picks from (borrowed).
    std::vector<CQNLObject*> m_Objects;
    // Lines of the help text and whether they are shown.
    std::vector<std::string> m_HelpTexts;
    bool m_bHelpShown = false;

private:
    // The objects of SetObjects that were in the document, with their ids.
    std::vector<std::pair<const CQNLObject*, int>> m_DocumentIds;
};

// Draws the text at the current raster position with font 0, 1 or 2 of the object's view.
void DrawTextInView(const CQNLBase* object, std::string text, int font);
