#pragma once
// The mesh toolbox: a function object that callers create on their stack to run small mesh
// operations (measures, checks, repairs, sections, sampling ...). It owns nothing it is given;
// meshes come in by pointer and a source may also be the destination.
//
// Sources by topic: CQNLMeshFunc.cpp (frame and basic measures).

#include <vector>

#include "core/CQNLBase.h"
#include "objects/CObjTriMesh.h"

class CQNLMeshFunc : public CQNLBase {
public:
    CQNLMeshFunc();
    ~CQNLMeshFunc() override;

    // Sum of the triangle areas (Heron's formula per triangle).
    float Area(CObjTriMesh* mesh);
    // Enclosed volume |sum of ((A - c) x (B - c)) . (C - c)| / 6 over the triangles, c the
    // mesh's cached centre; independent of the orientation; 0 for a mesh without points.
    float Volume(CObjTriMesh* mesh);
    // Vertices + triangles - edges, every inner and open edge counted once (builds the edge
    // topology when missing); the point count for a mesh without triangles.
    int EulerCharacteristic(CObjTriMesh* mesh);

private:
    // Working storage of the plane-section and umbrella-sampling operations.
    std::vector<CQNLMeshTri*> m_TriangleScratch;
    CObjTriMesh m_ScratchMesh;
    std::vector<int> m_IntScratch;
};
