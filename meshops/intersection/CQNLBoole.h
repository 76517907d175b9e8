#pragma once
// Union, intersection and difference of two triangle meshes through their intersection curves,
// with up to ten tries: a try that fails on a degenerate configuration is repeated with the
// second mesh moved by a small, growing jitter (always from the unmoved mesh). Operation codes:
// 1 union, 2 intersection, 3 first minus second.

#include <vector>

#include "meshops/intersection/CQNLIntersection.h"

class CQNLObject;

class CQNLBoole : public CQNLIntersection {
public:
    CQNLBoole() = default;
    ~CQNLBoole() override = default;

    // 0 success (result filled), 1 only the lowest curve was found with the drop lowest curve
    // flag set (result = copy of a), -1 failure (result undefined; also for an input without
    // triangles, with a non-finite coordinate or a triangle naming a missing vertex). The
    // geometry of a and b is not changed (their edge lists may be built).
    int Run(CObjTriMesh* a, CObjTriMesh* b, int operation, CObjTriMesh* result);
    int Union(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result) { return Run(a, b, 1, result); }
    int Difference(CObjTriMesh* a, CObjTriMesh* b, CObjTriMesh* result) { return Run(a, b, 3, result); }
    // Cuts the mesh's first triangle along the curves (each running across it from edge to
    // edge) into polygons, which are appended as new objects: 0 or -1.
    int TrianglePolygons(const CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& curves,
                         std::vector<CObjPtCloud*>& polygons);

    // Document commands (commands/meshops/), each on the first and second selection.
    void IntersectionCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second);
    void UnionCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second);
    void DifferenceCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second);
    void IntersectionCurvesCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second);
    void TrianglePolygonsCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second);

    // Jitter per try, in millimetres.
    static constexpr float kJitter[10] = {0.0f, 0.001f, 0.001f, 0.005f, 0.005f, 0.01f, 0.01f, 0.025f, 0.025f, 0.05f};

    int m_nTries = 10;
    // After a failed Run: whether a try found the first / the second input crossing itself
    // where the intersection curves cross (such a Boolean cannot be cut).
    bool m_bCrossesItself[2] = {false, false};

private:
    // The shared frame of the three Boolean commands.
    void BooleanCommand(const std::vector<CQNLObject*>& first, const std::vector<CQNLObject*>& second, int operation);
};
