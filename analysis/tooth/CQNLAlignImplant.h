#pragma once
// The frame of an implant mesh from its circular connection border (radius 1.704 mm): the
// circle's centre, its axis turned against the border's vertex normals, and the direction from
// the centre to the first stretch of the border that leaves the circle (the index feature).
// And the emergence profile: a tube of 100 profile curves of 20 points each from the "pl"
// curve of the document to its "zp" curve, laid over the mesh between them.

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

    // Framework command 33594 "Create Emergence Profile" on the selected meshes.
    void EmergenceProfileCommand(const std::vector<CQNLObject*>& selection);

    // The last document objects named "..._pl" and "..._zp" (any case) and the axis (the pl
    // curve's plane normal, z not negative); 0, or -1 when one is missing.
    int FindEmergenceCurves(CObjPtCloud*& pl, CObjPtCloud*& zp, float* axis);
    // The two curves resampled to count points, counter-clockwise in x-y, the zp curve with the
    // mesh's normals and its start turned to the pl curve's. 0.
    int PrepareEmergenceCurves(CObjTriMesh* mesh, CObjPtCloud* pl, CObjPtCloud* zp, CObjPtCloud* P, CObjPtCloud* Z,
                               const float* axis, int count);
    // Rotates Z so that its points lie nearest to P's in order.
    void AlignCurveStart(CObjPtCloud* P, CObjPtCloud* Z);
    // The largest part of the triangles whose vertices lie within maxToZ of Z and beyond minToP
    // of P. 0.
    int SelectProfileBand(CObjTriMesh* mesh, CObjPtCloud* P, CObjPtCloud* Z, float minToP, float maxToZ,
                          CObjTriMesh* band);
    // Profile i from P_i to Z_i over the band, count points appended to out.
    void BuildProfileCurve(CObjTriMesh* band, CObjPtCloud* P, CObjPtCloud* Z, const float* axis, int i, int count,
                           CObjPtCloud* out);
    // The tube of 2000 points and 3800 triangles; 0, or -1.
    int BuildEmergenceProfile(CObjTriMesh* mesh, CObjPtCloud* pl, CObjPtCloud* zp, const float* axis,
                              CObjTriMesh* out);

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
