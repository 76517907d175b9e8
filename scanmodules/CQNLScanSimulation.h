#pragma once
// One shot of a simulated optical scanner on a triangle mesh: a camera with a small viewing
// angle looks through a rectangular image plane of width x height mm and xResolution x
// yResolution pixels at the target; every pixel whose ray hits the surface within maxDepth of
// the image plane, at an angle of at least hitAngle between ray and surface normal, yields one
// point of a grid scan. The point's normal x holds the confidence (2u - pi) / pi of the hit
// angle u (1 head-on), its state the pixel as column + 65536 x row; the cloud's scan id is
// yResolution x 65536 + xResolution and its placement the image plane's axes and centre.
//
// The target preparation and the hit-normal rule are those of the intraoral scan simulation
// (CIOScanSimulation), one implementation for both. The rays are cast through a
// CParallelRayCaster in camera mode (the triangles binned once per shot by their shadow on the
// image plane), with the answers of the target's search grid. Rays run on m_nThreads threads, one column
// per iteration, static schedule; every pixel is written by its column's thread, so the result
// does not depend on the thread count.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjTriMesh.h"

class CObjPtCloud;
class CQNLObject;

class CQNLScanSimulation : public CQNLBase {
public:
    CQNLScanSimulation();
    ~CQNLScanSimulation() override = default;

    // The target becomes all given meshes appended in order, with its search grid (cell = the
    // average edge length), edge list and normals. Call it before CastRays.
    void SetMesh(const std::vector<CObjTriMesh*>& meshes);
    // One shot from the image plane centred at origin with the unit, orthogonal axes x and y;
    // the camera stands on the side of x cross y. Appends the hits to result. 0 when a ray hit;
    // -1 (result untouched) when the target has no triangles, no ray hit, or the resolution
    // (below 2 pixels) or frustum angle (not between 0 and 90 degrees) cannot be shot.
    int CastRays(const float* origin, const float* xAxis, const float* yAxis, CObjPtCloud* result);
    // The surface normal at a hit on triangle tri with the ray query's position code.
    void GetHitNormal(int tri, int code, float* normal) const;

    // Command 33566: the confidences (normal x) of the selected clouds' points in the value
    // display (367) "Display Confidence Values".
    void DisplayConfidenceValues(const std::vector<CQNLObject*>& selection);

    CObjTriMesh m_Target;
    float m_fWidth = 20.0f;        // mm along x ("Width:")
    float m_fHeight = 15.0f;       // mm along y ("Height:")
    int m_nXResolution = 800;      // pixels along x ("X Resolution:")
    int m_nYResolution = 600;      // pixels along y ("Y Resolution:")
    float m_fFrustumAngle = 2.0f;  // half opening angle across the width, degrees
    float m_fHitAngle = 100.0f;    // smallest accepted angle between ray and normal, degrees
    float m_fMaxDepth = 20.0f;     // largest accepted distance of a hit from the image plane, mm
    // Threads of the ray loop; all processors by default.
    int m_nThreads;
};
