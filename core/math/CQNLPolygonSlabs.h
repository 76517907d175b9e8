#pragma once
// Even-odd tests of many points against one polygon in the plane (x and y only), with the
// answers of CQNLMathCore::PointInPolygon: the polygon's edges are sorted once into horizontal
// slabs of its bounds, each edge into every slab its height range meets, so that a test visits
// only the edges of its own slab instead of all of them. Meant for many tests of one polygon
// (a sampled area, a mask); a single test is cheaper with PointInPolygon.
#include <vector>

// Whether the edge (xi, yi)-(xj, yj), which spans height py, crosses it at or right of px: the
// rule of the float even-odd test, shared by CQNLMathCore::PointInPolygon and the slabs.
inline bool QnlEdgeCrossesRight(float px, float py, float xi, float yi, float xj, float yj)
{
    return px <= xi + (xj - xi) * (py - yi) / (yj - yi);
}

class CQNLPolygonSlabs {
public:
    // The polygon as PointInPolygon takes it (open or closed; vectors of unequal length use
    // their common length) with the bounds the tests are clipped to.
    CQNLPolygonSlabs(const std::vector<float>& xs, const std::vector<float>& ys, float xmin, float xmax,
                     float ymin, float ymax);

    // 1 when (x, y) lies inside, else 0: the same as PointInPolygon with the same arguments.
    int Contains(float x, float y) const;

private:
    struct CEdge {
        float xi, yi, xj, yj;
    };
    int Slab(float y) const;

    float m_Box[4];
    float m_fScale = 0.0f;
    int m_nSlabs = 1;
    // Edges of slab s: m_Edges[m_Start[s] .. m_Start[s + 1] - 1].
    std::vector<int> m_Start;
    std::vector<CEdge> m_Edges;
};
