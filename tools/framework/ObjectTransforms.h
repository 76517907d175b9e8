#pragma once
// The transformation tools' routines on one point list or mesh: the destination (a point list
// for a point list, a mesh for a mesh) becomes the source transformed, with the source's point
// colours and states. Other kinds of objects are left alone.

class CQNLObject;

// p' = R p + t and n' = R n (R nine floats row by row).
void QnlRigidTransformInto(CQNLObject* source, CQNLObject* destination, const float* R, const float* t);
// p' = (p - c) s + c per axis; the normals are those of the scaled surface: the inverse
// transpose of the scaling applied and normalised (a normal that vanishes stays as it was).
// Factors of 0 flatten the copy onto the pivot plane.
void QnlScaleInto(CQNLObject* source, CQNLObject* destination, const float* pivot, const float* factors);
