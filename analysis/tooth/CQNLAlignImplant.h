#pragma once
// The frame of an implant mesh from its circular connection border (radius 1.704 mm): the
// circle's centre, its axis turned against the border's vertex normals, and the direction from
// the centre to the first stretch of the border that leaves the circle (the index feature).

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLAlignImplant : public CQNLBase {
public:
    CQNLAlignImplant() = default;
    ~CQNLAlignImplant() override = default;

    // Framework command 33540 "Align Implant": per implant its frame shown in the view and the
    // implant moved into the reference frame as "Aligned", or "Error aligning implant!".
    void AlignImplantCommand(const std::vector<CQNLObject*>& selection);

    // The first border loop whose smallest circle has a radius within 0.05 of the radius into
    // border; 0, or -1 when none has.
    int FindConnectionBorder(CObjTriMesh* mesh, CObjPtCloud* border, float radius);
    // The smallest of the circles through the points k, k + m, k + 2m (m a third of the count).
    void FitSmallestCircle(CObjPtCloud* polyline, float* centre, float* normal, float& radius);
    // Centre, unit axis and unit direction of the implant; -1 when the border never leaves its
    // circle or the direction is not within 89 to 91 degrees of the axis.
    int CalcImplantFrame(CObjPtCloud* border, float* centre, float* axis, float* direction);
    // The rigid transform from the implant frame onto the reference frame ((0, 0.001, 0),
    // axis +y, direction -x).
    void ReferenceTransform(const float* centre, const float* axis, const float* direction, float* R,
                            float* t) const;
};
