// Range-image preprocessing (depth smoothed over a square of pixels, raster thinned) and the
// meshing of a whole range image into a finished mesh, as the grid-scan tools call them.

#include <utility>
#include <vector>

#include "core/services/CQNLProgress.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CQNLPixelArray.h"

namespace {
constexpr int kPreprocessedColour = 0xC0C0C0;

// Rounds up so that a partly filled last step still counts: 10 columns with a skip of 3 give (10 +
// 2) / 3 = 4, for the kept columns 0, 3, 6 and 9. Expects a value of at least 0 and a divisor of
// at least 1.
int CeilDiv(int value, int divisor)
{
    return (value + divisor - 1) / divisor;
}
} // namespace

// The scan id packs the raster as height << 16 | width, and a point's state packs its pixel as row
// << 16 | column. One point outside the raster fails the whole cloud; a cloud without points
// passes.
bool CQNLMeshPoints::PixelIndicesInRaster(const CObjPtCloud& cloud)
{
    const int width = cloud.m_nScanId & 0xFFFF;
    const int height = static_cast<int>((static_cast<unsigned>(cloud.m_nScanId) >> 16) & 0xFFFF);
    for (const CQNLPt& p : cloud.m_Points) {
        const int row = (p.state >> 16) & 0xFFFF, column = p.state & 0xFFFF;
        if (p.state < 0 || row >= height || column >= width)
            return false;
    }
    return true;
}

int CQNLMeshPoints::PreprocessPixelArray(CObjPtCloud* source, CObjPtCloud* destination, int mask, int skip,
                                         int indicesGiven)
{
    if (mask < 0 || skip < 1)
        return -1;
    if (indicesGiven && !PixelIndicesInRaster(*source))
        return -1;
    CQNLPixelArray pixels;
    if (!pixels.BuildFromCloud(source, indicesGiven != 0))
        return -1;
    QnlProgress().SetStatusText("Preprocessing...", 0);
    std::vector<CQNLPt*> square;
    for (const CQNLPt& p : source->m_Points) {
        const int row = (p.state >> 16) & 0xFFFF, column = p.state & 0xFFFF;
        // Thinning drops only output points. The square below is still taken from the full raster,
        // so skipped pixels contribute to the averages of the kept ones.
        if (row % skip != 0 || column % skip != 0)
            continue;
        square.clear();
        pixels.GetNeighbours(square, column, row, mask);
        double z = 0.0;
        for (const CQNLPt* q : square)
            z += q->z;
        CQNLPt smoothed;
        smoothed.x = p.x;
        smoothed.y = p.y;
        // The square holds the point's own pixel, so it is never empty.
        smoothed.z = square.empty() ? p.z : static_cast<float>(z / static_cast<double>(square.size()));
        smoothed.colour = kPreprocessedColour;
        // Row and column are multiples of skip here, so both divisions are exact: row 6, column 9
        // with skip 3 becomes row 2, column 3.
        smoothed.state = ((row / skip) << 16) | (column / skip);
        destination->AddPoint(smoothed);
    }
    destination->CalcBoundingBox();
    // Rounded up to match the renumbered pixels: 10 rows with skip 3 leave rows 0 to 3, which need
    // a height of 4.
    destination->m_nScanId = (CeilDiv(pixels.GetHeight(), skip) << 16) | CeilDiv(pixels.GetWidth(), skip);
    destination->m_fAvgPointDistance = static_cast<float>(skip) * source->GetAvgPointDistance();
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

int CQNLMeshPoints::MeshPixelArrayRegion(CObjPtCloud* cloud, CObjTriMesh* mesh, int indicesGiven, float limit,
                                         int flip)
{
    if (indicesGiven && !PixelIndicesInRaster(*cloud))
        return -1;
    CQNLPixelArray pixels;
    if (!pixels.BuildFromCloud(cloud, indicesGiven != 0))
        return -1;
    MeshPixelArray(&pixels, mesh, limit);
    // Swapping two corners reverses the winding. It has to come before the edges and normals are
    // computed, because both follow from the corner order.
    if (flip == 1)
        for (CQNLMeshTri& t : mesh->m_Triangles)
            std::swap(t.v[1], t.v[2]);
    mesh->UpdateEdges();
    mesh->CalcNormals();
    mesh->CalcBoundingBox();
    return 0;
}
