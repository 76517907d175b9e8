#pragma once
// The visible and the hidden part of point lists seen past a triangle mesh: every point sends
// a ray along the view axis toward the viewer; a point whose ray meets no triangle is visible.
// Made on the caller's stack; it captures the camera of the view active at construction.
// - SeparateByRays (CQNLCloudRay.cpp) is the utility: it shows nothing.
// - ShootCloudRay (tools/editing/CQNLCloudRay_Command.cpp) is framework command 33522 with its
//   dialog, undo step and results.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLCamera;
class CQNLObject;

class CQNLCloudRay : public CQNLBase {
public:
    CQNLCloudRay();
    ~CQNLCloudRay() override = default;

    // The camera whose view axis ShootCloudRay reads (not owned).
    void SetCamera(const CQNLCamera* camera) { m_pCamera = camera; }

    // Appends a copy of every point of the cloud to visible (its ray from the point along the
    // direction meets no triangle of the mesh) or to hidden, in the cloud's order whatever the
    // number of threads. Builds the mesh's search grid (cube 3 x average edge length) when
    // needed; the monitor's echo to the output window is off while the rays run. False, with
    // both results left empty, when a query failed.
    bool SeparateByRays(const CObjPtCloud* cloud, CObjPtCloud* visible, CObjPtCloud* hidden, CObjTriMesh* mesh,
                        const float* direction);

    // Shoot Cloud Ray: after the "Shoot Cloud Ray" dialog (Keep old data, unchecked) every cloud
    // i is split into "Visible Cloud i" (green) and "Invisible Cloud i" (red), group
    // "generated", in one undo step "Separate visible and invisible cloud"; empty parts are not
    // added, and the cloud itself goes into the undo step unless kept. A cloud whose rays failed
    // adds nothing and stays.
    void ShootCloudRay(CObjTriMesh* mesh, const std::vector<CQNLObject*>& clouds);

private:
    const CQNLCamera* m_pCamera = nullptr;
};
