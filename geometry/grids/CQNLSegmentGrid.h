#pragma once
// Distance queries against the segments of one polyline through a uniform grid of cells, each
// listing the segments whose bounding box overlaps it. Gives the same distance as the
// brute-force CQNLPtCloudFunc::DistanceToPolyline, but visits only the cells around the query
// point: for long curves (thousands of points) queried at thousands of places.
// The polyline must stay unchanged while the grid is used.

#include <unordered_map>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;

class CQNLSegmentGrid : public CQNLBase {
public:
    // Builds the grid over the polyline's segments (the closing one when closed is 1 and there
    // are more than two points) with cells of about the given size (enlarged so that no axis
    // has more than 1024 cells and no segment spans more than five cells per axis).
    CQNLSegmentGrid(const CObjPtCloud* polyline, unsigned char closed, float cellSize);
    ~CQNLSegmentGrid() override;

    // Distance from pos to the nearest segment; -1 when the polyline has no segment.
    float Distance(const float* pos) const;
    // The polyline the grid was built over.
    const CObjPtCloud* GetPolyline() const { return m_pPolyline; }

private:
    long long Key(int i, int j, int k) const;
    int Coord(float v, int axis) const;

    const CObjPtCloud* m_pPolyline;
    int m_nSegments = 0;
    float m_fCell = 1.0f;
    float m_Min[3] = {0, 0, 0};
    int m_n[3] = {0, 0, 0};
    std::unordered_map<long long, std::vector<int>> m_Cells;
};
