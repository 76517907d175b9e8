/*
 * Looks up the nearest model triangle for each border point through the model's mesh grid, so a
 * triangle nearest to several points weighs in once for each of them.
 */
#include "casting/commands/common/CastBorderSide.h"

#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

bool BorderSurfaceSide(const CObjTriMesh& model, const CObjPtCloud& border, float side[3])
{
    const CQNLMeshGrid* grid = model.GetMeshGrid();
    if (!grid)
        return false;
    double sum[3] = {0, 0, 0};
    for (const CQNLPt& p : border.m_Points) {
        const float point[3] = {p.x, p.y, p.z};
        float s = 0, t = 0, distance = 0;
        int code = 0;
        if (const CQNLMeshTri* tri = grid->FindClosestTriangle(point, 1.0f, s, t, distance, code, 0)) {
            sum[0] += tri->nx;
            sum[1] += tri->ny;
            sum[2] += tri->nz;
        }
    }
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    // Without a hit the sum stays zero, and opposed normals can cancel out. Written as a negation,
    // the test also refuses NaN; side is then left unwritten.
    if (!(length > 0))
        return false;
    for (int k = 0; k < 3; ++k)
        side[k] = static_cast<float>(sum[k] / length);
    return true;
}
