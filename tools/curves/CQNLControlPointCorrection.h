#pragma once
// Correcting a curve that lies on a mesh by dragging its control points in the 3-D view. The
// control point under the mouse is highlighted; a drag re-routes the curve between the two
// neighbouring control points through the point under the mouse: a smooth curve through the
// neighbours and the mouse, laid in the viewing plane, is dropped onto the mesh along the
// viewing direction. With the application's "Add Control Points" switch on any curve point
// can be taken and becomes a control point.
//
// A curve point is a control point when its state is 0 or more (-1 otherwise). The editor
// keeps copies of the control points in curve order, each copy's state the curve index.
//
// Calling order of a dialog: Attach and SetCurve(curve, 1) once the curve exists; on mouse
// moves Drag, and Hover when Drag answers -1 and no button is down; on the left button down
// InsertControlPoint and, when it answers 0 or more, BeginCorrection; on the button up
// EndCorrection and, when it answers 0, SetCurve(curve, 1); DEL DeleteControlPoint; Draw in
// every drawing pass.

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CQNLControlPointCorrection : public CQNLBase {
public:
    CQNLControlPointCorrection() = default;
    ~CQNLControlPointCorrection() override = default;

    void Attach(CObjPtCloud* curve, CObjTriMesh* mesh, bool closed);
    // Sets the curve, clears the highlight and, with rebuild, rebuilds the control-point list.
    void SetCurve(CObjPtCloud* curve, bool rebuild);
    // Updates the highlight under the mouse and returns it (-1 none); redraw: the view is
    // redrawn when it changed.
    int Hover(int x, int y, bool redraw);
    // Makes the highlighted curve point a control point: -1 without a highlight, else 1.
    int InsertControlPoint();
    void DeleteControlPoint();
    void BeginCorrection();
    // -1 when no correction runs, else 0.
    int Drag(int x, int y, unsigned flags);
    // -1 when no correction ran or the curve was not changed, 0 when it was.
    int EndCorrection();
    void Draw();
    void ClearHighlight();

    // Steps (public for the tests).
    bool PickSurface(int x, int y, float& tolerance2, float* hit);
    bool FindNearestCurvePoint(const float* point, float tolerance2, int& index) const;
    // The curve index of the control point whose drawn ball covers the window point (the
    // nearest centre), or -1.
    int ControlPointAtPixel(int x, int y) const;
    // The radius in pixels of the ball a control point is drawn as.
    static constexpr int kControlPointPixels = 7;
    int ProjectedTangent(int a, float* direction) const;
    int FindVisibleForward(int f) const;
    int FindVisibleBackward(int g) const;
    int PrepareDrag();
    int BuildRoute(CObjPtCloud* piece, const float* hit);
    void ProjectAlongView(const CObjPtCloud& samples, CObjPtCloud* piece) const;
    bool HasDepthJump(const CObjPtCloud& piece) const;
    void ReprojectToClosest(CObjPtCloud* piece) const;
    int SpliceRoute(const CObjPtCloud& piece, const float* hit);

    CObjTriMesh* m_pMesh = nullptr;
    CObjPtCloud m_ControlPoints;
    CObjPtCloud* m_pCurve = nullptr;
    CObjPtCloud m_CurveAtStart;
    CObjPtCloud m_Anchors;
    bool m_bClosed = true;
    int m_nHighlight = -1;
    float m_fControlTolerance = 0.09f;
    bool m_bActive = false;
    bool m_bModified = false;
    int m_nSavedMouseMode = 0;
    int m_nDragged = -1;
    int m_nMouseIndex = 0;
    CQNLPt m_PrevAnchor;
    CQNLPt m_NextAnchor;
    float m_StartPosition[3] = {0, 0, 0};
    float m_RayDir[3] = {0, 0, 1};
    float m_RayOrigin[3] = {0, 0, 0};
    bool m_bOnRoute = false;
    bool m_bDepthJump = false;

private:
    // The first curve point the viewer sees, walking from the control point's curve point
    // towards the dragged one by step (+1 forward, -1 backward); -1 when there is none.
    int FindVisible(int control, int step) const;
    // The curve-start copy's point i projected onto the viewing plane, with its tangent as
    // normal and state 1 (state 0 when the tangent is zero).
    CQNLPt ProjectedAnchor(int i) const;
    void ProjectOnViewPlane(const float* p, float* out) const;
    void RedrawView();
};
