#pragma once
// The surface normal at a picked point, for the pick-based pre-registrations: the normal of the
// least-squares plane through the object's points within ten spacings of the position (the
// average point distance of a cloud, the average edge length of a mesh), turned so that it
// does not point away from the camera's view-direction axis.

class CQNLObject;

// Point list and indexed point cloud: at least 5 points are needed and the fit must succeed,
// else -1. Mesh: the picked triangle's normal, replaced by the fitted one when 5 or more
// vertices lie near; never fails. Other kinds: -1. 0 on success with the normal written.
int QnlEstimatePickNormal(CQNLObject* object, const float* position, int triangle, const float* viewDirection,
                          float* normal);
