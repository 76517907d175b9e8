#pragma once
// Simulated intraoral scans of a triangle mesh and a random positioning error for clouds.
//
// A scan casts a regular grid of parallel rays from a rectangular scanner field (width along
// the width axis u, height along the height axis v) onto the target mesh; the rays travel
// along -n, n = normalize(u x v), so the scanner looks at the model from the side n points to.
// Every accepted hit becomes one point: position = hit + uniform noise, normal = n, colour
// 0xC0C0C0, state = incidence quality trunc((2a - pi) / pi x 1000) (1000 head-on, 0 at 90
// degrees), plus 1024 on the first point of every scan line that has hits.
//
// The target-mesh preparation (SetMesh) and the hit-normal rule (GetHitNormal) are shared with
// the framework's other scan simulation: the static forms work on any target mesh.
//
// Conventions: points are 3 floats; the scanner axes are unit and perpendicular. Results are
// independent of the thread count; the noise repeats for every scan (the 15-bit generator is
// reseeded with 1), so two scans from one pose are identical.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjTriMesh.h"

class CObjPtCloud;
class CQNLObject;

class CIOScanSimulation : public CQNLBase {
public:
    // Result of Scan for parameters that cannot be scanned (resolution <= 0 or not finite,
    // field extent not finite or negative, more rays than an int holds).
    static constexpr int kBadParameters = -2;

    CIOScanSimulation();
    ~CIOScanSimulation() override;

    // ---- Target mesh (shared with the framework's scan simulation) ---------------------------

    // Empties target and appends every given mesh (null entries skipped), then: bounding box,
    // average edge length, search grid with that cell size, edge list and all normals. After
    // it the grid and the edge list are read-only, so any number of threads may cast rays.
    static void SetMesh(CObjTriMesh& target, const std::vector<CObjTriMesh*>& meshes);
    // The surface normal at a ray hit on triangle tri of target by the position code of
    // CQNLMeshGrid::FirstHitOnRay: 0 the triangle normal; 1, 2, 3 (edge 0-1, 1-2, 2-0) the
    // normalised sum of the triangle's and its neighbour's normals across that edge (the
    // triangle normal alone on an open edge); 4, 5, 6 the vertex normal of corner 0, 1, 2.
    // Any other code (or a triangle out of range) leaves N unchanged. Needs target's edge list
    // (SetMesh builds it); thread-safe.
    static void GetHitNormal(const CObjTriMesh& target, int tri, int code, float* N);

    // The same on this simulation's target: the triangle meshes (type 2) among the objects.
    void SetMesh(const std::vector<CQNLObject*>& objects);
    void GetHitNormal(int tri, int code, float* N) const { GetHitNormal(m_TargetMesh, tri, code, N); }

    // ---- Scan ---------------------------------------------------------------------------------

    // Scans the target from scanner position p with width axis u and height axis v into C
    // (emptied first). 0 on success (C may hold no point when nothing was accepted), -1 when
    // a ray cast failed or the target has no search grid, kBadParameters for parameters that
    // cannot be scanned (reported through the log). C's scan id is the number of lines with a
    // hit and its has-normals flag is set.
    int Scan(const float* p, const float* u, const float* v, CObjPtCloud* C);
    // Number of rays Scan casts with the current parameters (per line x lines), or -1 when
    // the parameters cannot be scanned.
    long long RayCount() const;

    // ---- Positioning error --------------------------------------------------------------------

    // Q receives P rotated about a random axis through P's centre of gravity by a random
    // angle in [0, maxAngle] (radians), then shifted along a random direction by a random
    // length in [0, maxShift]; Q's placement becomes P's placement followed by that motion.
    // The generator is seeded with P's point count, so equal counts give equal motions. Logs
    // the axis, angle (degrees), direction and length. Returns 0.
    int ApplyPositioningError(CObjPtCloud* P, float maxAngle, float maxShift, CObjPtCloud* Q);
    // Command 33591 (commands/registration/CIOScanSimulation_Commands.cpp): asks for the largest
    // rotation (20 degrees) and shift (10 mm), then replaces every selected point cloud by its
    // moved copy in group "Positioned" under one undo step. Cancel changes nothing.
    void AddPositioningError(const std::vector<CQNLObject*>& selection);

    CObjTriMesh m_TargetMesh;
    float m_fWidth = 10.0f;           // mm along u
    float m_fHeight = 20.0f;          // mm along v
    float m_fPointResolution = 0.02f; // ray spacing along a scan line, mm
    float m_fLineResolution = 0.15f;  // scan line spacing, mm
    float m_fHitAngle = 100.0f;       // smallest accepted angle between ray and normal, degrees
    float m_fNoiseX = 0.01f;          // half-widths of the uniform noise along u, v and n, mm
    float m_fNoiseY = 0.0f;
    float m_fNoiseZ = 0.01f;

private:
    // Rays per scan line and number of scan lines, or false for unscannable parameters.
    bool GridSize(int& perLine, int& lines) const;
};
