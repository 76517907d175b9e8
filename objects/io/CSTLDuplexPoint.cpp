#include "objects/io/CSTLDuplexPoint.h"

#include "objects/io/CSTLDuplexTriangle.h"

void CSTLDuplexPoint::CollectTrianglePoints(std::vector<CSTLDuplexPoint*>& out)
{
    out.clear();
    // Mark every corner 1 (not yet taken) and the point itself 3 (never taken), remembering
    // the flags to put them back afterwards.
    std::vector<std::pair<CSTLDuplexPoint*, int>> saved;
    saved.reserve(3 * triangles.size() + 1);
    for (CSTLDuplexTriangle* t : triangles)
        for (int k = 0; k < 3; ++k)
            if (CSTLDuplexPoint* p = t->GetPoint(k))
                saved.emplace_back(p, p->flag);
    saved.emplace_back(this, flag);
    for (auto& entry : saved)
        entry.first->flag = 1;
    flag = 3;
    for (CSTLDuplexTriangle* t : triangles)
        for (int k = 0; k < 3; ++k) {
            CSTLDuplexPoint* p = t->GetPoint(k);
            if (p && p->flag == 1) {
                out.push_back(p);
                p->flag = 3;
            }
        }
    // Every saved entry was taken before any flag changed, so a point listed twice gets its
    // entry flag back either way.
    for (auto& entry : saved)
        entry.first->flag = entry.second;
}
