// The mesh toolbox: joining polylines end to end into one (the contours of a plane section).
#include <limits>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

// Merges a set of polylines into a single one by repeatedly joining the two whose ends lie closest
// together. Distances stay squared throughout, so the gap limit is a squared length too. The list
// owns its heap-allocated polylines: those merged or dropped are deleted and their entries erased.
float DistanceSq(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// A limit of zero or less joins across any gap. Every round removes one entry, so a list that
// starts non-empty ends with exactly one.
void CQNLMeshFunc::JoinPolylines(std::vector<CObjPtCloud*>& polylines, float gapLimitSq)
{
    // A polyline without points has no ends to join: it is dropped (unless it is the last one).
    for (size_t i = polylines.size(); i-- > 0 && polylines.size() > 1;)
        if (polylines[i]->m_Points.empty()) {
            delete polylines[i];
            polylines.erase(polylines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    while (polylines.size() > 1) {
        const size_t n = polylines.size();
        float best = std::numeric_limits<float>::infinity();
        size_t bi = 0, bk = 1;
        int kind = -1; // 0 start-start, 1 start of i to end of k, 2 end-end
        for (int pass = 0; pass < 3; ++pass)
            for (size_t i = 0; i < n; ++i)
                for (size_t k = 0; k < n; ++k) {
                    if (i == k)
                        continue;
                    const std::vector<CQNLPt>& a = polylines[i]->m_Points;
                    const std::vector<CQNLPt>& b = polylines[k]->m_Points;
                    const CQNLPt& pi = pass == 2 ? a.back() : a.front();
                    const CQNLPt& pk = pass == 0 ? b.front() : b.back();
                    const float d = DistanceSq(pi, pk);
                    // The strict comparison lets the earliest candidate win a tie, start-start
                    // before the other kinds. Accepting the first candidate unconditionally
                    // guarantees a valid kind even if no distance compares below infinity.
                    if (d < best || kind < 0) {
                        best = d;
                        bi = i;
                        bk = k;
                        kind = pass;
                    }
                }
        CObjPtCloud* pi = polylines[bi];
        // A reference to the list slot, so that assigning the joined polyline below updates the
        // list itself.
        CObjPtCloud*& pk = polylines[bk];
        if (gapLimitSq > 0.0f && best > gapLimitSq) {
            // The closest ends are too far apart, so nothing is joined: the polyline with more
            // points survives in slot bk and the other is lost.
            if (pi->GetNumPoints() > pk->GetNumPoints())
                *pk = *pi;
        } else if (kind == 0) {
            auto* joined = new CObjPtCloud;
            // Reversing the first polyline brings the two starts together: A,B,C and D,E become
            // C,B,A,D,E.
            joined->m_Points.assign(pi->m_Points.rbegin(), pi->m_Points.rend());
            joined->m_Points.insert(joined->m_Points.end(), pk->m_Points.begin(), pk->m_Points.end());
            delete pk;
            pk = joined;
        } else if (kind == 1) {
            pk->m_Points.insert(pk->m_Points.end(), pi->m_Points.begin(), pi->m_Points.end());
        } else {
            pk->m_Points.insert(pk->m_Points.end(), pi->m_Points.rbegin(), pi->m_Points.rend());
        }
        delete pi;
        // Erased last, because it shifts later entries and would make pk refer to the wrong slot.
        polylines.erase(polylines.begin() + static_cast<std::ptrdiff_t>(bi));
    }
}
