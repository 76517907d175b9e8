#pragma once
// Whether an object's coordinates are real numbers: the points of point lists, meshes (with
// their reduced mesh) and point clouds. A NaN or an infinity in one point makes every box,
// distance and later result of the object NaN, and the order reader refuses such an object, so
// the document takes no command result and the order saves write no object that holds one.
// Kinds without a point list of their own have nothing to check here and pass.

class CQNLObject;

bool QnlHasFiniteCoordinates(const CQNLObject& object);
