#pragma once
// The parallel offset surface: the grid box is cut along x into slabs of about equal expected
// surface, one per OpenMP thread; each slab's grid is filled by its own CQNLOffset, the grids
// are merged, the surface is continued across the slab faces (and to shells no slab met), and
// the merged grid is triangulated once, so that the surface is the same on any number of
// threads. Optionally the result is clipped at the source's border (CQNLOffset::ClipAndConnect).
//
// Results: 0; -1 for bad input (see CQNLOffset), out of memory, any other failure in a slab or
// a failing clip; -2 when the user cancelled (ESC during slab 0, which runs on the calling
// thread and alone reports progress). After -1 or -2 from the slabs the result holds nothing.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;
class CQNLOffset;

class CQNLOffsetParallel : public CQNLBase {
public:
    CQNLOffsetParallel() = default;
    ~CQNLOffsetParallel() override = default;

    // Offsets the source into result (appended; pass an empty mesh) at the resolution. clip 1
    // cuts along the longest border (clipMode 1) or the two largest borders (other modes).
    int Offset(CObjTriMesh* source, CObjTriMesh* result, float resolution, const std::vector<float>* offsets,
               float elevationLimit, float progressShare, unsigned char clipMode, unsigned char clip);
    // Cuts the x range into at most `parts` slabs sharing one node layer each: their first x,
    // node counts, and the estimated number of surface cubes.
    void Split(CObjTriMesh* source, const std::vector<float>* offsets, float x0, int nx, float resolution, int parts,
               std::vector<float>& starts, std::vector<int>& counts, int& estimatedCubes);

    unsigned char m_bSilent = 0;
    unsigned char m_bSampleMode = 0;

private:
    // Merges the slab grids, seeds across the slab faces and triangulates into result.
    void MergeAndTriangulate(std::vector<CQNLOffset>& parts, CObjTriMesh* result);
    // Triangulates the complete cubes of the merged grid into result on all threads, with the
    // very result of a cube-by-cube loop in node order (i, j, k): each grid edge's vertex made
    // by the first cube around it, vertices and triangles in that loop's order, so that the
    // output does not depend on how the slabs fell. Returns the number of cubes.
    int TriangulateMerged(CQNLOffset& merge, CObjTriMesh* result);
};
