#pragma once
// Seats an imported crown on a prepared tooth: the crown is stood upright along the axis of its
// triangle normals (turned so that it points to the crown's closed side), the region inside its
// border ring (its fitting surface, normals turned outward) is pre-registered onto the model by
// turns about the normal at the picked point and refined by a two-level best fit. Every
// transform goes to the crown and the region alike; the region's longest border, after the
// last transform, is the crown's margin line.
//
// Each stage applies its transform before the next one runs, so a later failure leaves the
// crown moved by the stages before it. Failures return -1 without a message. UI thread; the
// registration reports through the monitor.

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CCastCrownAlignment : public CQNLBase {
public:
    CCastCrownAlignment() = default;
    ~CCastCrownAlignment() override = default;

    // Moves the crown onto the model at the picked point and fills the margin line. 0, or -1
    // (plane fit, no single border ring, the reference ray missing the region, a failed
    // registration stage, a region without border).
    int AlignCrown(CObjTriMesh* crown, CObjTriMesh* model, const float* picked, CObjPtCloud* margin);
    // The normalised sum of the normals of the mesh vertices closer to the point than 5 average
    // edge lengths; (0, 0, 1) when there is none.
    void LocalMeanNormal(CObjTriMesh* mesh, const float* point, float* normal);

    // The crown's axis: the normal of the plane fitted to its unit triangle normals, each
    // weighted by its triangle's area (so a crown cut finer keeps its axis), turned so that a
    // ray from the crown's centre along it hits the crown. -1 for a failed fit.
    int CrownAxis(CObjTriMesh* crown, float* axis);
};
