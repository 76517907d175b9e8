/*
 * Sets up and copies rings, whose points, tangents and flags start out sized to one count, and
 * measures the box around two objects.
 */
#include "coping/CVorlo_Shaping.h"

#include <algorithm>
#include <cmath>

#include "core/model/CQNLObject.h"

CVorlo_Shaping::CRing::CRing(int count, CObjTriMesh* mesh) : m_pMesh(mesh)
{
    const size_t n = static_cast<size_t>(std::max(0, count));
    m_Points.m_Points.assign(n, CQNLPt{});
    m_Tangents.assign(3 * n, 0.0f);
    m_Flags.assign(n, kInnerPoint);
}

// The copying itself is left to the assignment, so a new member has to be added only there.
CVorlo_Shaping::CRing::CRing(const CRing& other) : CQNLBase()
{
    *this = other;
}

CVorlo_Shaping::CRing& CVorlo_Shaping::CRing::operator=(const CRing& other)
{
    if (this != &other) {
        m_pMesh = other.m_pMesh;
        m_Points = other.m_Points;
        m_Tangents = other.m_Tangents;
        m_Flags = other.m_Flags;
    }
    return *this;
}

float CVorlo_Shaping::UnionBoxDiagonal(const CQNLObject* a, const CQNLObject* b)
{
    float A[6], B[6];
    a->GetBoundingBox(A[0], A[1], A[2], A[3], A[4], A[5]);
    b->GetBoundingBox(B[0], B[1], B[2], B[3], B[4], B[5]);
    double sum = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        // Each axis has its minimum at 2 x axis and its maximum right after; united spans of 3, 4
        // and 12 give 13.
        const double d = static_cast<double>(std::max(A[2 * axis + 1], B[2 * axis + 1])) -
                         static_cast<double>(std::min(A[2 * axis], B[2 * axis]));
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum));
}
