/*
 * Joins neighbouring slices into a closed ring of triangle strips and rebuilds parts of it when
 * indices change. BuildAll must run first: it resets the topology links, creates the cap point and
 * builds a strip per slice pair. MovePLPoint depends on that state, comparing new indices with the
 * meshed ones, then removing, rebuilding and deleting pair by pair. Adjacent strips share their
 * points through m_Topology, and each point's triangle list lets RemoveStrip find what to take
 * out.
 */
#include "meshing/CStructuredTriangulation.h"

#include <algorithm>

#include "core/math/CQNLMathCore.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"

namespace {

// Squared lengths sort in the same order as lengths, so finding the shorter longest side needs no
// square root.
float DistanceSq(const CQNLPoint* a, const CQNLPoint* b)
{
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

void Unlink(CSTLDuplexTriangle* triangle)
{
    for (int c = 0; c < 3; ++c) {
        std::vector<CSTLDuplexTriangle*>& list = triangle->GetPoint(c)->triangles;
        list.erase(std::remove(list.begin(), list.end(), triangle), list.end());
    }
}

} // namespace

bool CStructuredTriangulation::IndicesFit(const std::vector<int>& indices) const
{
    if (m_Slices.size() < 2 || indices.size() != m_Slices.size())
        return false;
    // The null test must come before GetNumPoints. An empty slice fails for every index, since
    // even 0 >= 0 holds.
    for (size_t s = 0; s < m_Slices.size(); ++s)
        if (!m_Slices[s] || indices[s] < 0 || indices[s] >= m_Slices[s]->GetNumPoints())
            return false;
    return true;
}

void CStructuredTriangulation::CalcCapPoint()
{
    // Only slices with points count: an empty slice would pull the cap towards the origin.
    float sum[3] = {0, 0, 0};
    int count = 0;
    for (const auto& slice : m_Slices)
        if (slice && slice->GetNumPoints() > 0) {
            const CQNLPoint* p = slice->GetPoint(0);
            sum[0] += p->x;
            sum[1] += p->y;
            sum[2] += p->z;
            ++count;
        }
    if (count > 0)
        for (float& v : sum)
            v /= static_cast<float>(count);
    float t;
    m_pMath->ProjectPointOnLine(sum, m_vAxisPoint, m_vAxisDir, &t, m_vCapPos);
}

CSTLDuplexPoint* CStructuredTriangulation::TopologyPoint(CObjTriangCloud* cloud, int s, int k)
{
    std::vector<CSTLDuplexPoint*>& links = m_Topology[static_cast<size_t>(s)];
    // A reference into m_Topology, so the assignment below stores the new point for the
    // neighbouring strip to reuse.
    CSTLDuplexPoint*& link = links[static_cast<size_t>(k)];
    if (!link) {
        const CQNLPoint* p = m_Slices[static_cast<size_t>(s)]->GetPoint(k);
        link = cloud->AddNewPoint(p->x, p->y, p->z);
    }
    return link;
}

CSTLDuplexTriangle* CStructuredTriangulation::AddTriangle(CObjTriangCloud* cloud, CSTLDuplexPoint* p0,
                                                          CSTLDuplexPoint* p1, CSTLDuplexPoint* p2)
{
    auto* triangle = new CSTLDuplexTriangle(p0, p1, p2);
    triangle->SetFlag(1);
    cloud->AddTriangle(triangle);
    triangle->CalcNormal();
    // These back links are what RemoveStrip walks; Unlink is their counterpart.
    p0->triangles.push_back(triangle);
    p1->triangles.push_back(triangle);
    p2->triangles.push_back(triangle);
    return triangle;
}

void CStructuredTriangulation::BuildStrip(CObjTriangCloud* cloud, int a, int b, int startA, int startB,
                                          CSTLDuplexPoint* cap)
{
    const CObjPointCloud& A = *m_Slices[static_cast<size_t>(a)];
    const CObjPointCloud& B = *m_Slices[static_cast<size_t>(b)];
    int e = startA, f = startB;
    int countA = 0, countB = 0;
    // When both starts are 0 the loop is skipped and only the cap triangle is made.
    while (e != 0 || f != 0) {
        CSTLDuplexPoint* pa = TopologyPoint(cloud, a, e);
        CSTLDuplexPoint* pb = TopologyPoint(cloud, b, f);
        bool stepOnA;
        if (e == 0 || f == 0) {
            stepOnA = f == 0; // forced, the counters stay
        } else {
            // Both indices are above 0 here, so e - 1 and f - 1 are valid.
            const CQNLPoint *ae = A.GetPoint(e), *ae1 = A.GetPoint(e - 1), *bf = B.GetPoint(f), *bf1 = B.GetPoint(f - 1);
            const float across = DistanceSq(ae, bf);
            // The side across belongs to both candidates. With squares across 4, A's others 1 and
            // 2, B's others 3 and 1, both maxima are 4: a tie.
            const float qA = std::max({across, DistanceSq(ae, ae1), DistanceSq(bf, ae1)});
            const float qB = std::max({across, DistanceSq(ae, bf1), DistanceSq(bf, bf1)});
            // After four A steps in a row countA is 4, so a fifth that favours A goes to B
            // instead, leaving countA 0 and countB 1.
            stepOnA = qA < qB ? countA != 4 : countB == 4;
            countA = stepOnA ? countA + 1 : 0;
            countB = stepOnA ? 0 : countB + 1;
        }
        if (stepOnA) {
            AddTriangle(cloud, pa, TopologyPoint(cloud, a, e - 1), pb);
            --e;
        } else {
            AddTriangle(cloud, pa, TopologyPoint(cloud, b, f - 1), pb);
            --f;
        }
    }
    AddTriangle(cloud, TopologyPoint(cloud, a, 0), cap, TopologyPoint(cloud, b, 0));
}

int CStructuredTriangulation::BuildAll(CObjTriangCloud* cloud, const std::vector<int>& indices)
{
    if (!cloud || !IndicesFit(indices))
        return -1;
    m_Topology.assign(m_Slices.size(), {});
    for (size_t s = 0; s < m_Slices.size(); ++s)
        m_Topology[s].assign(static_cast<size_t>(m_Slices[s]->GetNumPoints()), nullptr);
    CalcCapPoint();
    m_pCapPoint = new CSTLDuplexPoint(m_vCapPos[0], m_vCapPos[1], m_vCapPos[2]);
    const int n = static_cast<int>(m_Slices.size());
    // The modulo closes the ring: with 5 slices the last pair is (4, 0).
    for (int i = 0; i < n; ++i)
        BuildStrip(cloud, i, (i + 1) % n, indices[static_cast<size_t>(i)], indices[static_cast<size_t>((i + 1) % n)],
                   m_pCapPoint);
    cloud->CalcBoundingBox();
    cloud->AddPoint(m_pCapPoint);
    m_MeshedPLIndices = indices;
    return 0;
}

bool CStructuredTriangulation::TriangleConnectsSlices(const CSTLDuplexTriangle* triangle, int i, int k) const
{
    // The cap point is in no slice's links, so a cap triangle qualifies through its other two
    // corners.
    auto inSlice = [&](int s) {
        const std::vector<CSTLDuplexPoint*>& links = m_Topology[static_cast<size_t>(s)];
        for (int c = 0; c < 3; ++c)
            if (std::find(links.begin(), links.end(), triangle->GetPoint(c)) != links.end())
                return true;
        return false;
    };
    return inSlice(i) && inSlice(k);
}

void CStructuredTriangulation::RemoveStrip(int i, int k)
{
    // Walking slice i alone is enough, because every strip triangle has a corner on both slices.
    for (CSTLDuplexPoint* p : m_Topology[static_cast<size_t>(i)]) {
        if (!p)
            continue;
        // Unlinking edits the list being walked: walk a copy.
        const std::vector<CSTLDuplexTriangle*> around = p->triangles;
        for (CSTLDuplexTriangle* triangle : around)
            if (triangle->GetFlag() != -1 && TriangleConnectsSlices(triangle, i, k)) {
                triangle->SetFlag(-1);
                // Must happen before the flagged triangles are deleted, or the point lists would
                // keep pointers to them.
                Unlink(triangle);
            }
    }
}

int CStructuredTriangulation::MovePLPoint(CObjTriangCloud* cloud, const std::vector<int>& indices)
{
    if (!cloud || !IndicesFit(indices) || m_MeshedPLIndices.size() != indices.size() || !m_pCapPoint)
        return -1;
    const int n = static_cast<int>(m_Slices.size());
    for (int i = 0; i < n; ++i) {
        const int k = (i + 1) % n;
        // With 5 slices and only index 2 changed, pairs (1, 2) and (2, 3) are rebuilt.
        if (indices[static_cast<size_t>(i)] == m_MeshedPLIndices[static_cast<size_t>(i)] &&
            indices[static_cast<size_t>(k)] == m_MeshedPLIndices[static_cast<size_t>(k)])
            continue;
        RemoveStrip(i, k);
        BuildStrip(cloud, i, k, indices[static_cast<size_t>(i)], indices[static_cast<size_t>(k)], m_pCapPoint);
        // New triangles carry flag 1, so they survive this.
        cloud->DeleteTrianglesWithFlag(-1);
    }
    cloud->CalcBoundingBox();
    // Recorded only after the loop: an earlier update would make the next pair sharing that slice
    // look unchanged.
    m_MeshedPLIndices = indices;
    return 0;
}
