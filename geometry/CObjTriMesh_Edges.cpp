// The mesh's edge topology: built on demand, rebuilt when the triangle lists it was built over
// have changed, dropped with the caches.
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

void CObjTriMesh::BuildEdges()
{
    delete m_pEdges;
    m_pEdges = nullptr;
    m_pEdges = new CQNLMeshEdges(this);
}

void CObjTriMesh::UpdateEdges()
{
    // A structure built over vectors that have since been reallocated or resized would point
    // into freed memory: it is rebuilt like a missing one.
    if (!m_pEdges || !m_pEdges->MatchesMesh())
        BuildEdges();
}

void CObjTriMesh::DeleteEdges()
{
    delete m_pEdges;
    m_pEdges = nullptr;
    m_bCreaseValid = false;
}

CQNLMeshEdges* CObjTriMesh::DropDerivedDataButEdges()
{
    CQNLMeshEdges* edges = m_pEdges;
    m_pEdges = nullptr;
    DropDerivedData();
    m_pEdges = edges;
    return edges;
}

void CObjTriMesh::DropDerivedDataAfterAppending()
{
    if (CQNLMeshEdges* edges = DropDerivedDataButEdges())
        edges->ExtendOverAppended();
}

void CObjTriMesh::DropDerivedDataAfterMovingCorners(const std::vector<CQNLCornerMove>& moves)
{
    if (CQNLMeshEdges* edges = DropDerivedDataButEdges())
        edges->MoveCorners(moves);
}
