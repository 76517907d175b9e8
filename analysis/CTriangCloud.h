#pragma once
// The working copy of a triangulated cloud: separately allocated triangles (type T: float
// nx, ny, nz, int flag, T::P* corners[3]) and points (type P: float x, y, z, int flag, a list
// of its triangles), edge-length measures and the bounding box. Owns both and deletes them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/PointBox.h"

template <class T, class P>
class CTriangCloud {
public:
    CTriangCloud() = default;
    virtual ~CTriangCloud()
    {
        for (T* t : m_Triangles)
            delete t;
        for (P* p : m_Points)
            delete p;
    }
    CTriangCloud(const CTriangCloud&) = delete;
    CTriangCloud& operator=(const CTriangCloud&) = delete;

    // Min and max per axis over the points; an axis thinner than 1e-6 is widened by 1e-4 on
    // both sides. An empty cloud keeps its box.
    void CalcBoundingBox()
    {
        if (m_Points.empty())
            return;
        CalcPointBox(m_Points, m_Box);
        for (int a = 0; a < 3; ++a)
            if (m_Box[2 * a + 1] - m_Box[2 * a] < 1e-6f) {
                m_Box[2 * a] -= 1e-4f;
                m_Box[2 * a + 1] += 1e-4f;
            }
    }

    // Mean of the three side lengths over all triangles; stored and returned (0 without
    // triangles).
    float CalcAvgEdgeLength()
    {
        float sum = 0.0f;
        for (const T* t : m_Triangles)
            for (int k = 0; k < 3; ++k)
                sum += std::sqrt(SquaredSide(t, k));
        m_fAvgEdgeLength = m_Triangles.empty() ? 0.0f : sum / (3.0f * static_cast<float>(m_Triangles.size()));
        return m_fAvgEdgeLength;
    }

    // The shortest side of all triangles (-1 without triangles); stored.
    void CalcMinEdgeLength()
    {
        if (m_Triangles.empty()) {
            m_fMinEdgeLength = -1.0f;
            return;
        }
        float best = SquaredSide(m_Triangles.front(), 0);
        for (const T* t : m_Triangles)
            for (int k = 0; k < 3; ++k)
                best = std::min(best, SquaredSide(t, k));
        m_fMinEdgeLength = std::sqrt(best);
    }

    // The longest side of all triangles (-1 without triangles); stored.
    void CalcMaxEdgeLength()
    {
        if (m_Triangles.empty()) {
            m_fMaxEdgeLength = -1.0f;
            return;
        }
        float best = 0.0f;
        for (const T* t : m_Triangles)
            for (int k = 0; k < 3; ++k)
                best = std::max(best, SquaredSide(t, k));
        m_fMaxEdgeLength = std::sqrt(best);
    }

    std::vector<T*> m_Triangles;
    std::vector<P*> m_Points;
    float m_fMaxEdgeLength = 0.0f;
    float m_fMinEdgeLength = 0.0f;
    float m_fAvgEdgeLength = 0.0f;
    float m_Box[6] = {0, 0, 0, 0, 0, 0};

private:
    static float SquaredSide(const T* t, int k)
    {
        const P* a = t->corners[k];
        const P* b = t->corners[(k + 1) % 3];
        const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
        return dx * dx + dy * dy + dz * dz;
    }
};
