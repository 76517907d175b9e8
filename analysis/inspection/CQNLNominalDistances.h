#pragma once
// Signed distances of measured points to nominal geometry, the engine of the comparison tools.
//
// Measured objects: point lists (kind 1, their points), indexed point clouds (kind 17, their
// referenced points) and meshes (kind 2, their vertices); any other kind gets an empty list.
// Nominal objects: meshes, cylinders, spheres, point lists, quadrics and planes; others are
// ignored. Several nominal meshes (point lists) are merged into one temporary mesh (list) so
// that each measured point is searched once per kind.
//
// Every list entry starts at the undefined mark, maximum distance + 2; a value greater than
// maximum distance + 1 means "no distance". Each accepted distance replaces the entry when it
// is smaller (signed), so with several nominal objects a point keeps its smallest signed
// distance. Which nominal kinds reach which measured kind:
//   kind 17: mesh, cylinders, spheres
//   kind 1:  mesh, cylinders, spheres, point list, quadrics, planes
//   kind 2:  mesh, cylinders, spheres, point list, planes
// Signs: positive on the side a surface normal points to, outside a cylinder or sphere; the
// point list and quadric distances are never negative.
//
// The statistics count each measured point once, with the value it kept (undefined points not
// at all), so that they agree with the per-point lists the tools colour and count.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLObject;

// Maximum, minimum, mean absolute value and root mean square of a set of distances.
struct CQNLDistanceStats {
    int count = 0;
    float maximum = 0.0f; // the first value starts both extremes
    float minimum = 0.0f;
    double sumAbs = 0.0;
    double sumSquares = 0.0;

    void Add(float d);
    // Sum of |d| / n and sqrt(sum of d^2 / n); 0 while nothing was added.
    float Average() const;
    float Rms() const;
};

class CQNLNominalDistances : public CQNLBase {
public:
    explicit CQNLNominalDistances(float maxDistance) : m_fMaxDistance(maxDistance) {}

    // Computes one list per measured object, in list order. Shows "Preparing data...",
    // "Calculating distances..." and "Ready" in status pane 0 and per-mille progress for the
    // mesh and point-list passes (ESC does not stop it); logs the runtime lines of those two
    // passes. The document's objects are not changed (their grids and edge lists may be built).
    void Calculate(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured);

    float MaxDistance() const { return m_fMaxDistance; }
    float UndefinedMark() const { return m_fMaxDistance + 2.0f; }
    bool IsUndefined(float v) const { return v > m_fMaxDistance + 1.0f; }

    const std::vector<std::vector<float>>& Lists() const { return m_Lists; }
    const CQNLDistanceStats& Stats() const { return m_Stats; }
    // Number of measured meshes seen by the last calculation.
    int MeasuredMeshes() const { return m_nMeasuredMeshes; }

    // A closest mesh point on an open border (an edge whose two ends are both border vertices,
    // or a border vertex) gives no distance. On by default; off for the scan evaluation view.
    bool m_bIgnoreBorderFeet = true;

    // Whether the closest point with position code (0 inside, 1..3 edges, 4..6 corners) on the
    // triangle with corners a, b, c lies on the border marked in border (one flag per vertex).
    static bool IsBorderFoot(const std::vector<unsigned char>& border, const int corners[3], int code);

private:
    float m_fMaxDistance;
    std::vector<std::vector<float>> m_Lists;
    CQNLDistanceStats m_Stats;
    int m_nMeasuredMeshes = 0;
};
