#pragma once
// The side from which the model's surface along a closed border is seen: the normalised sum of
// the normals of the model triangles nearest to the border points. A border's inside is judged
// seen from that side, so that the part of the model it encloses is found whatever way the
// model lies (a scan lying teeth down is seen from behind in x-y, one standing up edge-on).

class CObjPtCloud;
class CObjTriMesh;

// side = the unit direction; false when no model triangle lies within 1 mm of the border (the
// model's search grid must exist).
bool BorderSurfaceSide(const CObjTriMesh& model, const CObjPtCloud& border, float side[3]);
