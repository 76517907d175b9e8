#pragma once
// Joins the open border of a mesh to a closed polyline ("Glue Crown"): a temporary wall strip
// hangs 0.5 below the polyline, the mesh border is bridged to the strip's top border by pairs of
// triangles in ten stretches, the holes between the bridges are filled, that patch is refined
// and smoothed and merged into a copy of the mesh, and the strip and the raw patch are thrown
// away. The result's open border runs along the polyline.
//
// The construction works along +z: only holes whose boundary centre is not below the
// polyline's first point are filled (the strip's bottom border stays open and goes with it).
//
// Half-edge id: 3 x triangle + k for edge k of a triangle (from corner k to corner k + 1); a
// border polyline carries in each point's state the id of the border edge starting there.
// Results: 0, or -1 (the destination then holds whatever was done so far).

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLConnectPolylines : public CQNLBase {
public:
    CQNLConnectPolylines() = default;
    ~CQNLConnectPolylines() override = default;

    // destination (may be mesh) becomes the mesh with its one border joined to the closed
    // polyline (not changed). -1 for a mesh without triangles, without a border or with more
    // than one, a polyline of fewer than 3 points, a position that is not finite, no bridge, or
    // a failed fill, refinement or smoothing.
    int ConnectPolyline(CObjTriMesh* mesh, CObjPtCloud* polyline, CObjTriMesh* destination);
    // Bridge triangles (three half-edge ids each) from border a (strip top) to border b (mesh
    // border): in each of ten stretches of a, the segment whose ends' nearest points of b are
    // neighbours along b, whose new triangle turns at most 120 degrees from the wall, and whose
    // farther end lies nearest. 0 when a bridge was found, else -1.
    int FindBridges(CObjTriMesh* mesh, const CObjPtCloud* a, const CObjPtCloud* b, std::vector<int>& bridges);
    // Appends the triangle of the start vertices of half-edges a, b, c with its normal (flag 0).
    void AddBridgeTriangle(CObjTriMesh* mesh, int a, int b, int c);
    // Appends the patch's triangles to the mesh: a point of state >= 0 is that mesh vertex, a
    // point of negative state is appended once; triangles take the mesh's scan id as flag.
    void MergePatch(CObjTriMesh* mesh, CObjTriMesh* patch);
    // Framework command 33536 "Connect Polyline" (dialog "Glue Crown").
    void ConnectPolylineCommand(CObjTriMesh* mesh, CObjPtCloud* polyline);
};
