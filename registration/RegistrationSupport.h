#pragma once
// Small steps the matching data classes share: the average point distance of a cloud or the
// average edge length of a mesh, the random sample of either, the search grid of a target and
// the centre of an object's bounding box.
#include "core/model/CQNLObject.h"

class CObjPtCloud;

// The cloud's average point distance or the mesh's average edge length (computed and cached in
// the object when unknown); -1 for other objects.
float QnlAvgPointDistance(CQNLObject* object);
// Appends a random sample of about count points of the cloud (distinct points) or the mesh
// (points on its surface) to the sample; the same object gives the same sample every time.
void QnlRandomSample(CQNLObject* object, CObjPtCloud* sample, int count);
// Builds the object's search grid for the correspondence search (kept when it has that size
// already) with cells of 2 average point distances (mesh: edge lengths): a nearest query tests
// every point or triangle of the cubes it visits, and finer cubes find the same nearest one
// after far fewer tests.
void QnlUpdateSearchGrid(CQNLObject* object, float avgPointDistance);
// (min + max) / 2 of the stored bounding box, per axis.
void QnlBoxCentre(const CQNLObject* object, float* centre);
// R (nine floats row by row) and t of a transform record (12 floats: the rotation column by
// column, then the translation), as the matchings return them.
void QnlUnpackTransform(const float* record, float* R, float* t);
