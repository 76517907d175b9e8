#pragma once
// Curves from the colour markings the technician drew on the stone model before it was scanned,
// and the smoothing of a curve on the model surface that the curve element dialogs and the
// automated construction share.
//
// Callers create the object on the stack, call one or more operations and destroy it. The path
// search it owns serves the tracing of the markings on one mesh at a time;
// SmoothCurveOnModel keeps nothing in the object and may run on several threads at once with
// the same object and model, once the model's average edge length and search grid exist.

#include "core/CQNLBase.h"
#include "meshops/clip/CQNLCalcAStar.h"

class CObjPtCloud;
class CObjTriMesh;

class CCastAutoLineDetection : public CQNLBase {
public:
    CCastAutoLineDetection() = default;
    ~CCastAutoLineDetection() override = default;

    // Smooths the curve in place on the model: the arithmetic mean over a window on the open
    // curve, each point moved at most 1 mm in all and never deeper into the model than it was.
    // Levels 1 to 7 take the (half window, iterations) pairs (5, 3), (6, 5), (8, 7), (10, 8),
    // (10, 12), (12, 15), (12, 20); any other level leaves the curve unchanged. The model gets
    // its average edge length and a search grid of 3 x that length when it has none.
    void SmoothCurveOnModel(CObjPtCloud* curve, CObjTriMesh* model, int level);

    // The shortest-path search that follows a marking colour over the model's vertices.
    CQNLCalcAStar m_AStar;
};
