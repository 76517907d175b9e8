#pragma once
// In-ear scans: a grid-scan cloud (state row << 16 | column, scan id rows << 16 | columns) made
// of a few separate scan lines, each a ring seen along z. The tools split it into ordered
// polylines, smooth them, and mesh them as a band: rays from the scan's centre in 400
// directions cross the polylines, the crossings become the columns of a three-row grid whose
// rows are the polylines ordered by height, and the grid is meshed like a range image.
//
// Sources: CQNLInEarTools.cpp (split and filter), CQNLInEarTools_Mesh.cpp (the band); the
// commands in commands/meshops/CQNLInEarTools_Commands.cpp.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLObject;
class CObjPtCloud;
class CObjTriMesh;

// One list of polylines crossed together by a ray, with the rank sums each position got.
struct PolylineOrderRecord {
    std::vector<int> polylines;
    std::vector<int> rankSums;
};

class CQNLInEarTools : public CQNLBase {
public:
    CQNLInEarTools() = default;
    ~CQNLInEarTools() override = default;

    // ---- Splitting and filtering ----------------------------------------------------------

    // Appends one new polyline per part of the scan (region growing within the radius), each
    // ordered along its line as seen along z and given the scan's scan id; the caller owns
    // them. Returns 0.
    int SplitPolylinesOf(CObjPtCloud* scan, std::vector<CObjPtCloud*>& polylines, float radius);
    // The cloud's points ordered along their line in the x-y plane into out (heights kept).
    void OrderScanLine(CObjPtCloud* cloud, CObjPtCloud* out);
    // A median filter of 3 points, then 10 passes of a mean filter of 7 points moving no point
    // further than the average point distance; closed when the ends lie within 3 average
    // point distances. 0, or -1 for fewer than 4 points.
    int FilterPolylinesOf(CObjPtCloud* polyline, CObjPtCloud* out);

    // ---- Meshing ---------------------------------------------------------------------------

    // The band through the polylines into the mesh (edges over 5 mm left out). 0, or -1 when
    // no polyline has points, the scan's centre cannot be estimated (all points in one grid
    // row or one column) or the triangulation fails.
    int MeshPolylinesOf(const std::vector<CObjPtCloud*>& polylines, CObjTriMesh* mesh);
    // The grid cloud of the band (scan id 0x30191: 3 rows, 401 columns, column 400 repeating
    // column 0; state level << 16 | column). False as MeshPolylinesOf fails before meshing.
    bool BuildBandGrid(const std::vector<CObjPtCloud*>& polylines, CObjPtCloud* grid);
    // The scan's centre in x-y from the grid positions of the flattened polylines: the x of
    // the middle column and the y of the middle row, interpolated between the extreme points.
    // False when all points share one column or one row.
    bool EstimateScanCenter(const std::vector<CObjPtCloud>& flattened, float& x, float& y);
    // The crossings of the ray from the centre along the direction with at most the first
    // three polylines it meets (segments over 0.2 mm in x-y are gaps): the polyline numbers,
    // their ranks by absolute height (0 the lowest) and the crossing points (unprojected).
    int CrossPolylines(const float* centre, const float* direction, const std::vector<CObjPtCloud>& flattened,
                       std::vector<int>& crossed, std::vector<int>& ranks, std::vector<float>& points);
    void AccumulateCrossingRanks(const std::vector<int>& crossed, const std::vector<int>& ranks,
                                 std::vector<PolylineOrderRecord>& records);
    // Level 2 for the polyline of the smallest rank sums (lowest absolute height), then 1, 0.
    void AssignPolylineLevels(const std::vector<PolylineOrderRecord>& records, std::vector<int>& levels);

    // ---- Commands ---------------------------------------------------------------------------

    void SplitPolylines(const std::vector<CQNLObject*>& selection);
    void FilterPolylines(const std::vector<CQNLObject*>& selection);
    void MeshPolylines(const std::vector<CQNLObject*>& selection);
};
