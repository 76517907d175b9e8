#pragma once
// Insert Cut and Partial Reduction: changes of one construction element along a closed line the
// technician drew on it. A cut splits the element along the line and along the line's
// counterpart on the opposite face, keeps the larger part of each split and joins the two cut
// edges by a new wall. A partial reduction removes a layer of a given depth under one of the two
// parts the line divides the surface into. Callers construct one on the stack.
//
// Sources: CCastFinCut.cpp (the cut), CCastFinCut_Reduction.cpp (the reduction),
// casting/commands/finishing/CCastFinCut_Commands.cpp (the document operations and the depth dialog).

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CCastFinCut : public CQNLBase {
public:
    // The drawn line is resampled at this spacing (mm) before a split.
    static constexpr float kLineSpacing = 0.1f;

    CCastFinCut() = default;
    ~CCastFinCut() override = default;

    // ---- Document operations ------------------------------------------------------------------

    // Insert Cut: the element is replaced by the cut result in one undo step "Insert Cut"; a
    // failure shows "Error inserting cuts!" and leaves the element and the undo step alone.
    void InsertCut(CObjTriMesh* element, CObjPtCloud* line);
    // Partial Reduction: asks the depth (dialog 603 at the view's top right, preset from
    // "DefPartRedDepth", or 0.2 mm when "StoreDimensions" is 0). A depth of 0 or less is
    // refused. The element is replaced in one undo step "Partial Reduction" and the depth
    // becomes the new default; a failure shows "Error defining reduction area!" and changes
    // nothing. Cancel changes nothing.
    void PartialReduction(CObjTriMesh* element, CObjPtCloud* line);

    // ---- Algorithms -----------------------------------------------------------------------------

    // The whole cut of element E along line C into the empty result: split, opposite line,
    // second split, the two cut edges, the wall, smoothing near the first edge. 0 or -1.
    int CutElement(CObjTriMesh* element, CObjPtCloud* line, CObjTriMesh* result);
    // Splits the mesh along the line (resampled, taken as closed) and writes the larger part
    // (the outer one on equal areas) with its short edges collapsed into the result. 0 or -1.
    int SplitAlongCurve(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* result);
    // The line's counterpart on the opposite face: each resampled point, moved onto the surface
    // and given the surface's inward normal (the view direction reversed where no surface is
    // near), casts a ray into the element; the hits form the result. Returns 0.
    int OppositeCurve(CObjTriMesh* mesh, CObjPtCloud* line, CObjPtCloud* result);
    // The two longest borders of the mesh, the one nearer to the drawn line first (the second
    // longest first on equal distance sums); point states become mesh vertex indices. 0, or
    // -1 with fewer than two borders.
    int PickCutBorders(CObjTriMesh* mesh, CObjPtCloud* line, CObjPtCloud* nearBorder, CObjPtCloud* farBorder);
    // Joins the two borders by a strip refined to the mesh's edge length. 0 or -1.
    int CloseCut(CObjTriMesh* mesh, CObjPtCloud* nearBorder, CObjPtCloud* farBorder);
    // Three Laplacian passes over the vertices within 0.25 mm of the polyline. Returns 0.
    int SmoothNearCurve(CObjTriMesh* mesh, CObjPtCloud* polyline);
    // Removes a layer of depth (mm) under the patch the line cuts out of the element: the patch
    // whose box starts higher, offset by -depth and +depth and stitched into a slab, is
    // subtracted; when the Boolean difference fails the subtraction is done in a voxel volume
    // and healed. 0 or -1.
    int ReduceArea(CObjTriMesh* element, CObjPtCloud* line, float depth, CObjTriMesh* result);

    // The active view camera's view direction; where the opposite line finds no surface near a
    // point, the point looks along its reverse. The commands set it from their view.
    float m_ViewDirection[3] = {0.0f, 0.0f, 1.0f};

private:
    // The line resampled at kLineSpacing as a closed polyline.
    void Resample(CObjPtCloud* line, CObjPtCloud* resampled);
    // Splits the mesh along the resampled line into the two parts. 0 or -1.
    int Split(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* inner, CObjTriMesh* outer);
};
