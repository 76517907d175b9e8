// Union and difference of two voxel volumes by a merge walk over their sorted chains: only
// positions where one of the volumes has a voxel are visited, signed distances combine as
// min(dA, dB) (union) and max(dA, -dB) (difference), and per axis the nearer valid crossing
// is kept.

#include "meshops/volume/CQNLExtMCGrid.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"

namespace {

// Positions compare in the order of the sorted chain (i, then j, then k), so a later k in the same
// column comes before any higher j.
struct CPos {
    int p[3];
    bool operator<(const CPos& o) const
    {
        if (p[0] != o.p[0])
            return p[0] < o.p[0];
        if (p[1] != o.p[1])
            return p[1] < o.p[1];
        return p[2] < o.p[2];
    }
    bool operator>(const CPos& o) const { return o < *this; }
    bool SameColumn(const CPos& o) const { return p[0] == o.p[0] && p[1] == o.p[1]; }
};

CPos PosOf(const CQNLVoxel& v)
{
    return CPos{{v.i, v.j, v.k}};
}

// One distance is enough to ask for a voxel's state, since all three carry the same sign and none
// is 0.
int SignOf(float value)
{
    return value > 0 ? 1 : -1;
}

} // namespace

int CQNLExtMCGrid::Difference(int di, int dj, int dk, CQNLExtMCGrid* other)
{
    return MergeWalk(di, dj, dk, other, true);
}

int CQNLExtMCGrid::Union(int di, int dj, int dk, CQNLExtMCGrid* other)
{
    return MergeWalk(di, dj, dk, other, false);
}

// Visits candidate positions P in ascending order, with Q the same point in B's indices. sA and sB
// carry the last state met in each volume, which is also the state of a point it does not store. A
// is changed in place, while B is only read.
int CQNLExtMCGrid::MergeWalk(int di, int dj, int dk, CQNLExtMCGrid* other, bool difference)
{
    CQNLExtMCGrid& A = *this;
    CQNLExtMCGrid& B = *other;
    if (B.GetNumVoxels() == 0 || (difference && A.GetNumVoxels() == 0))
        return 0;
    // Volumes of different resolutions cannot be combined voxel by voxel.
    if (A.GetNumVoxels() > 0 && std::fabs(A.m_fResolution - B.m_fResolution) > 1e-6f * B.m_fResolution) {
        m_pMonitor->LogFormat("Volumes of different resolutions (%.4f, %.4f)!\n", A.m_fResolution, B.m_fResolution);
        return -1;
    }
    // With one object on both sides the walk would overwrite distances it still has to read as
    // B's.
    if (&A == &B)
        return -1;
    const int timer = m_pMonitor->StartTimer();
    const int shift[3] = {di, dj, dk};
    const float res = A.m_fResolution;
    const float margin = A.m_fMargin;
    CPos bMin{{B.m_MinIdx[0] + di, B.m_MinIdx[1] + dj, B.m_MinIdx[2] + dk}};
    CPos bMax{{bMin.p[0] + B.m_Extent[0] - 1, bMin.p[1] + B.m_Extent[1] - 1, bMin.p[2] + B.m_Extent[2] - 1}};
    // An empty A takes over B's shifted box and first voxel, so the voxels added below get a valid
    // chain head.
    if (!difference && A.GetNumVoxels() == 0) {
        A.m_fResolution = B.m_fResolution;
        A.m_fMargin = B.m_fMargin;
        for (int a = 0; a < 3; ++a) {
            A.m_FirstVoxel[a] = B.m_FirstVoxel[a] + shift[a];
            A.m_MinIdx[a] = bMin.p[a];
            A.m_Extent[a] = B.m_Extent[a];
        }
    }
    const CPos aMin{{A.m_MinIdx[0], A.m_MinIdx[1], A.m_MinIdx[2]}};
    const CPos aEnd{{aMin.p[0] + A.m_Extent[0], aMin.p[1] + A.m_Extent[1], aMin.p[2] + A.m_Extent[2]}};
    // A union can change A only within B's range. A difference starts at the later of the two
    // minimum corners: with aMin (2, 0, 0) and bMin (0, 5, 5) it walks A's range.
    CPos start = bMin, end = bMax;
    if (difference && !(aMin < bMin)) {
        start = aMin;
        end = CPos{{aMin.p[0] + A.m_Extent[0] - 1, aMin.p[1] + A.m_Extent[1] - 1, aMin.p[2] + A.m_Extent[2] - 1}};
    }

    long changed = 0, added = 0, deleted = 0, iterations = 0;
    CPos P = start;
    // Both next positions start before P, which forces the first pass to look them up.
    CPos nA{{start.p[0] - 1, start.p[1] - 1, start.p[2] - 1}}, nB = nA;
    auto previousOf = [](CQNLExtMCGrid& V, const CPos& at, int& sign) {
        const CQNLVoxel* v = V.FindPreviousVoxel(at.p[0], at.p[1], at.p[2]);
        sign = v ? SignOf(v->dx) : 1;
        return v ? static_cast<int>(v - V.m_Voxels.data()) : -1;
    };
    int sA = 1, sB = 1;
    int prevA = previousOf(A, start, sA), prevB = -1;

    while (!(P > end)) {
        ++iterations;
        const CPos Q{{P.p[0] - di, P.p[1] - dj, P.p[2] - dk}};
        int a = A.FindVoxelIndex(P.p[0], P.p[1], P.p[2]);
        const int b = B.FindVoxelIndex(Q.p[0], Q.p[1], Q.p[2]);
        // The states are read before the voxel rule overwrites the distances, so the crossing rule
        // below still sees A as it was at this point.
        if (a >= 0)
            sA = SignOf(A.m_Voxels[a].dx);
        if (b >= 0)
            sB = SignOf(B.m_Voxels[b].dx);

        // Voxel rule.
        bool add = false;
        float addDist[3] = {0, 0, 0};
        if (a >= 0 && b >= 0) {
            float* da = &A.m_Voxels[a].dx;
            const float* db = &B.m_Voxels[b].dx;
            // For a difference, da = -0.3 and db = -0.2 give max(-0.3, 0.2) = 0.2: a point inside
            // both volumes ends up outside.
            for (int x = 0; x < 3; ++x)
                da[x] = difference ? std::max(da[x], -db[x]) : std::min(da[x], db[x]);
            ++changed;
        } else if (a >= 0) {
            if (sB == -1) {
                CQNLVoxel& v = A.m_Voxels[a];
                // B swallows this point, so the state is forced and the resolution stands for "no
                // crossing known". The voxel stays stored and linked although it is counted as
                // deleted.
                v.dx = v.dy = v.dz = difference ? res : -res;
                ++deleted;
            }
        } else if (b >= 0) {
            const CQNLVoxel& vb = B.m_Voxels[b];
            if (difference && sA == -1) {
                add = true;
                addDist[0] = -vb.dx, addDist[1] = -vb.dy, addDist[2] = -vb.dz;
            } else if (!difference && sA == 1) {
                add = true;
                addDist[0] = vb.dx, addDist[1] = vb.dy, addDist[2] = vb.dz;
            }
        }
        if (add) {
            bool created = false;
            CQNLVoxel* v = A.FindOrAddVoxel(P.p[0], P.p[1], P.p[2], created);
            a = static_cast<int>(v - A.m_Voxels.data());
            v->dx = addDist[0], v->dy = addDist[1], v->dz = addDist[2];
            // FindOrAddVoxel leaves the crossing map alone; without these three entries the index
            // a * 3 + x would run past its end.
            A.m_CrossingMap.insert(A.m_CrossingMap.end(), 3, -1);
            if (prevA >= 0) {
                A.m_Voxels[a].sortedNext = A.m_Voxels[prevA].sortedNext;
                A.m_Voxels[prevA].sortedNext = a;
            } else {
                const int head = A.FindVoxelIndex(A.m_FirstVoxel[0], A.m_FirstVoxel[1], A.m_FirstVoxel[2]);
                // When A was empty, the first voxel's position is the one just added, so the
                // lookup returns a itself; linking it to itself would make the chain endless.
                A.m_Voxels[a].sortedNext = head == a ? -1 : head;
            }
            // This has to follow the linking: it may move the first voxel to P, and the head
            // lookup above would then miss the old head.
            if (!difference)
                A.ExtendBounds(P.p[0], P.p[1], P.p[2]);
            ++added;
        }

        // Crossing rule, axis by axis.
        for (int x = 0; x < 3; ++x) {
            const int ia = a >= 0 ? A.m_CrossingMap[a * 3 + x] : -1;
            const int ib = b >= 0 ? B.m_CrossingMap[b * 3 + x] : -1;
            bool take = false, drop = false;
            if (ia < 0 && ib >= 0) {
                take = difference ? sA == -1 : sA == 1;
            } else if (ia >= 0 && ib < 0) {
                drop = sB == -1;
            } else if (ia >= 0 && ib >= 0) {
                const float base = P.p[x] * res;
                float ka = (&A.m_Crossings.m_Points[ia].x)[x] - base;
                const float kb = (&B.m_Crossings.m_Points[ib].x)[x] - base;
                // Coinciding crossings are separated by the margin so that the comparisons below
                // decide. In a union with both states outside and both crossings at 0.5, a margin
                // of 0.01 moves ka to 0.51, and B's crossing replaces A's. With opposite states
                // neither survives, as the solids fill the edge together.
                if (std::fabs(ka - kb) < 0.0001f) {
                    const int s = difference ? sA : sB;
                    ka += s == 1 ? margin : -margin;
                }
                // A's crossing goes when it lies inside B: B was entered before it (kb < ka) or is
                // left only after it (ka < kb).
                drop = (sB == 1 && kb < ka) || (sB == -1 && ka < kb);
                if (difference)
                    take = (sA == 1 && ka < kb) || (sA == -1 && kb < ka);
                else
                    take = (sA == 1 && kb < ka) || (sA == -1 && ka < kb);
            }
            if (drop)
                A.m_CrossingMap[a * 3 + x] = -1;
            // Runs after the drop, so a taken crossing overwrites the -1 just written.
            if (take && a >= 0) {
                CQNLPt copy = B.m_Crossings.m_Points[ib];
                copy.state = a * 3 + x;
                // B's surface bounds the remaining solid from the other side, so its normals turn
                // round.
                if (difference)
                    copy.nx = -copy.nx, copy.ny = -copy.ny, copy.nz = -copy.nz;
                A.m_Crossings.AddPoint(copy);
                A.m_CrossingMap[a * 3 + x] = A.m_Crossings.GetNumPoints() - 1;
            }
        }
        if (a >= 0)
            prevA = a;
        if (b >= 0)
            prevB = b;

        // Advance to the next position where either volume has a voxel.
        if (!(P < nA)) {
            int v = prevA >= 0 ? prevA : A.FindVoxelIndex(A.m_FirstVoxel[0], A.m_FirstVoxel[1], A.m_FirstVoxel[2]);
            while (v >= 0 && !(PosOf(A.m_Voxels[v]) > P))
                v = A.m_Voxels[v].sortedNext;
            // Without further A voxels a difference has nothing left to cut. A union goes on with
            // A outside, and nA just past the end leaves the choice of P to B.
            if (v < 0) {
                if (difference)
                    break;
                nA = CPos{{end.p[0], end.p[1], end.p[2] + 1}};
                sA = 1;
            } else {
                nA = PosOf(A.m_Voxels[v]);
            }
        }
        if (!(P < nB)) {
            int v = prevB >= 0 ? prevB : B.FindVoxelIndex(B.m_FirstVoxel[0], B.m_FirstVoxel[1], B.m_FirstVoxel[2]);
            while (v >= 0 && !(PosOf(B.m_Voxels[v]) > Q))
                v = B.m_Voxels[v].sortedNext;
            if (v < 0)
                break;
            const CQNLVoxel& vb = B.m_Voxels[v];
            nB = CPos{{vb.i + di, vb.j + dj, vb.k + dk}};
        }
        // B's column is finished and B is outside beyond it, so the rest of A's column stays
        // unchanged and the walk jumps to B's next column. This relies on columns ending outside.
        // prevA is looked up again because additions are linked behind it.
        if (!nB.SameColumn(P)) {
            if (difference) {
                prevA = previousOf(A, nB, sA);
                nA = nB;
            } else {
                nA = nB;
                if (!(nB < aMin) && !(P > aEnd))
                    prevA = previousOf(A, nB, sA);
            }
        }
        // The mirror case: past the end of A's column there is nothing to remove, so the rest of
        // B's column is skipped.
        if (difference && !nA.SameColumn(P)) {
            const CPos back{{nA.p[0] - di, nA.p[1] - dj, nA.p[2] - dk}};
            prevB = previousOf(B, back, sB);
            nB = nA;
        }
        // Both candidates lie after P here, so each pass advances and the loop ends.
        P = nA < nB ? nA : nB;
    }
    m_pMonitor->LogElapsed(timer, "Changed: " + std::to_string(changed) + ", added: " + std::to_string(added) +
                                      ", deleted: " + std::to_string(deleted) + ", iter: " +
                                      std::to_string(iterations) + ", tot: " + std::to_string(A.GetNumVoxels()));
    return 0;
}
