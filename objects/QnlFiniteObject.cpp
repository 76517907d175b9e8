/*
 * Picks an object's point store by dynamic casts and walks it until the first NaN or infinity
 * turns up. A kind that matches none of the casts falls through to true.
 */
#include "objects/QnlFiniteObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/model/QnlFinitePosition.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLPoint.h"

namespace {
bool AllFinite(const std::vector<CQNLPt>& points)
{
    // An empty list passes, since all_of is true when there is nothing to test.
    return std::all_of(points.begin(), points.end(), [](const CQNLPt& p) { return HasFinitePosition(p); });
}
} // namespace

bool QnlHasFiniteCoordinates(const CQNLObject& object)
{
    // The reduced mesh goes through this same function, so a reduced mesh of its own is followed
    // too; a null one counts as finite.
    if (const auto* mesh = dynamic_cast<const CObjTriMesh*>(&object))
        return AllFinite(mesh->m_Points) && (!mesh->GetReducedMesh() || QnlHasFiniteCoordinates(*mesh->GetReducedMesh()));
    if (const auto* list = dynamic_cast<const CObjPtCloud*>(&object))
        return AllFinite(list->m_Points);
    if (const auto* cloud = dynamic_cast<const CObjPointCloud*>(&object)) {
        for (int i = 0; i < cloud->GetNumPoints(); ++i) {
            float x, y, z;
            cloud->GetPoint(i)->GetCoords(x, y, z);
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
                return false;
        }
    }
    return true;
}
