#pragma once
// The checks a finished casting has to pass before it leaves the program: no open edges, no
// edges with more than two triangles, no single-vertex connections, no inconsistently oriented
// neighbours and no self-intersections. The toolbox's own checks count them, with the log off.

class CObjTriMesh;

struct CCastMeshCheckResult {
    int openEdges = 0;
    int multiNeighbourEdges = 0;
    int singleVertexConnections = 0;
    int inconsistentNormals = 0;
    int selfIntersections = 0;
    // An empty mesh passes nothing.
    bool empty = true;

    bool Passes() const
    {
        return !empty && openEdges == 0 && multiNeighbourEdges == 0 && singleVertexConnections == 0 &&
               inconsistentNormals == 0 && selfIntersections == 0;
    }
};

// Runs the five checks on the mesh (its edge topology and search grid are built when missing;
// the geometry is not changed). crossingFree: the caller has this very geometry from a full
// self-intersection search that found none, and that check is not run again.
CCastMeshCheckResult CheckCastingMesh(CObjTriMesh* mesh, bool crossingFree = false);
