#pragma once
// Sideways offset of a closed polyline in its plane: a signed 2-D distance to the polyline is
// sampled on a square grid and the level set where it equals the offset is traced by marching
// squares, so self-intersections of the offset resolve themselves and several closed contours
// may come out. Positive offsets lie outside the polyline, negative ones inside; heights (z)
// come from the nearest part of the source.
//
// Entries: OffsetPolylineInPlane for any closed 3-D polyline (fitted plane), Offset2D and
// OffsetPolyline2D for a polyline that lies in the x-y plane, and the document command
// "Offset Polyline" (CQNLOffsetPolyline_Command.cpp). Results are 0 or -1; every contour runs
// the way its input ran. Sources: CQNLOffsetPolyline.cpp (entries, working polygon, distance),
// CQNLOffsetPolyline_Trace.cpp (cells, tracing, heights).
//
// One object serves one offset at a time on one thread; each Offset2D rebuilds its state.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CQNLObject;

class CQNLOffsetPolyline : public CQNLBase {
public:
    // Node samples of the offset grid: node (col, row) lies at (origin + col, row x cell) and
    // is stored at col + row x nx.
    class COffsetGrid {
    public:
        // Node states.
        static constexpr int kNotEvaluated = 0;
        static constexpr int kValued = 1;
        static constexpr int kNoValue = 2;

        virtual ~COffsetGrid() = default;
        // Origin and cell, nx = ceil((xmax - xmin) / cell) + 1 (ny likewise), every node zero.
        void Setup(float xmin, float xmax, float ymin, float ymax, float cell);
        size_t Index(int col, int row) const { return static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(m_nX); }

        int m_nX = 0, m_nY = 0;
        float m_fOriginX = 0.0f, m_fOriginY = 0.0f;
        float m_fCell = 0.0f;
        std::vector<float> m_Values;
        std::vector<int> m_States;
        std::vector<float> m_Heights;
    };

    // Most grid nodes an offset may use (beyond it the offset is refused with -1).
    static constexpr double kMaxGridNodes = 32.0 * 1024 * 1024;
    // Most contours one offset traces.
    static constexpr int kMaxContours = 100;

    CQNLOffsetPolyline();
    ~CQNLOffsetPolyline() override;

    // Offsets the closed 3-D polyline in its least-squares plane: the polyline is turned into
    // the x-y plane about its centre, offset there and every result turned back. The new
    // polylines are appended to results and belong to the caller. 0, or -1.
    int OffsetPolylineInPlane(CObjPtCloud* polyline, float offset, float cell, float spacing,
                              unsigned char heightFlag, std::vector<CObjPtCloud*>* results);
    // Offset2D, keeping only the first contour, copied into result. Its result code.
    int OffsetPolyline2D(CObjPtCloud* polyline, float offset, float cell, float spacing,
                         unsigned char heightFlag, CObjPtCloud* result);
    // The offset of a closed polyline in the x-y plane, by a grid of the cell size. Contours are
    // resampled at spacing when it is above 0. Height flag 1 keeps the height of the nearest
    // source point on the segment; otherwise each point gets the mean height of the source
    // points between its neighbours' nearest segments. 0 with at least one contour appended,
    // or -1 (fewer than 3 points, a value that is not finite, a cell not above 0, a grid too
    // large, no contour).
    int Offset2D(CObjPtCloud* polyline, float offset, float cell, float spacing, unsigned char heightFlag,
                 std::vector<CObjPtCloud*>* results);
    // Framework command 33448 "Offset Polyline" on the selected point lists.
    void OffsetPolylineCommand(const std::vector<CQNLObject*>& selection);

    // ---- Steps, public for tests ----------------------------------------------------------

    // One upright triangle per working-polygon segment (segment i: triangle i = (i, i + 1,
    // n + i) with n + i its midpoint lifted by the average point distance), with its search
    // grid and edges: the nearest triangle to a point of the plane is the nearest segment.
    void BuildSegmentMesh();
    // Distance from (x, y) to the working polygon within the search radius, negative inside,
    // with the height of the nearest polygon point. The segment index, or -1 when no segment
    // lies within the radius.
    int SignedDistance(float x, float y, float& distance, float& height, float* weight = nullptr) const;
    // Evaluates a node once (distance minus offset, kept off zero by the zero guard) and
    // returns its state: kValued, or kNoValue.
    int NodeValue(int col, int row);
    // The level-set segments of a cell: their count (0, 1 or 2), or -1 when a corner has no
    // value. For segment i: edges[2i], edges[2i + 1] and end points ends[6i .. 6i + 5] (x, y,
    // height each).
    int CellSegments(int col, int row, int edges[4], float ends[12]);
    // Traces the next closed contour into out, oriented counter-clockwise when ccw is true,
    // else clockwise. 0, or -1 (no seed or an open contour; out then empty).
    int TraceContour(const CObjPtCloud* source, bool ccw, float spacing, unsigned char heightFlag, CObjPtCloud* out);
    // Mean height of the source points between the nearest segments of each contour point's
    // two neighbours (source: the working polygon, whose points the segment indices name; an
    // empty range keeps the nearest point's height). 0, or -1 when a contour point has no
    // segment within the radius.
    int AssignHeights(const CObjPtCloud* source, CObjPtCloud* contour);

    // The cleaned, counter-clockwise copy of the input and the grid, readable for tests.
    const CObjPtCloud& WorkingPolygon() const { return m_WorkingPolygon; }
    const COffsetGrid& Grid() const { return m_Grid; }

private:
    // Fills the working polygon, the offset, radius and guard, and the polygon arrays; returns
    // whether the input ran counter-clockwise.
    bool PrepareWorkingPolygon(CObjPtCloud* polyline, float offset, float cell);
    // The first unevaluated cell with 1 or 3 positive corners (scanned column by column) and its
    // entry edge; false when none is left.
    bool FindSeed(int& col, int& row, int& entry);
    // Crossing of the level set on edge e of cell (col, row): x, y and height.
    void EdgeCrossing(int col, int row, int edge, float* out) const;

    CObjPtCloud m_WorkingPolygon;
    CObjPtCloud* m_pPolygon = nullptr;
    COffsetGrid m_Grid;
    CObjTriMesh m_SegmentMesh;
    float m_fSearchRadius = 0.0f;
    float m_fOffset = 0.0f;
    float m_fZeroGuard = 0.0f;
    std::vector<float> m_PolygonX;
    std::vector<float> m_PolygonY;
    // Bounding box of the working polygon in x and y.
    float m_Box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
