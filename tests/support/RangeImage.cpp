/*
 * Turns a mesh into a simulated grid scan and writes such a scan as text. A view fixes the ray
 * raster, the cast fills a point cloud and, if wanted, a depth table, and the text writer needs
 * that table together with the very view it was cast with. The molar helpers chain reading, view
 * and cast for one dental scan.
 */
#include "tests/support/RangeImage.h"

#include <cmath>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/io/CQNLImportData.h"
#include "platform/StrFormat.h"
#include "tests/support/TestSupport.h"

int CastRangeImage(CObjTriMesh& mesh, const CRangeView& view, CObjPtCloud& out, std::vector<float>* depths)
{
    mesh.CalcBoundingBox();
    if (!mesh.GetMeshGrid())
        mesh.UpdateMeshGrid(2.0f * mesh.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh.GetMeshGrid();
    // Zeroed before the cast, because a pixel whose ray misses is skipped below and keeps this
    // value.
    if (depths)
        depths->assign(static_cast<size_t>(view.rows) * view.columns, 0.0f);
    int hits = 0;
    for (int r = 0; r < view.rows; ++r)
        for (int c = 0; c < view.columns; ++c) {
            float O[3];
            for (int k = 0; k < 3; ++k)
                O[k] = view.origin[k] + view.spacing * (c * view.column[k] + r * view.row[k]);
            // Reset for each pixel: a negative index after the call marks the miss, and the
            // distance is then ignored.
            int tri = -1;
            float hit[3];
            const float distance = grid->FirstHitOnRay(O, view.direction, tri, hit);
            if (tri < 0)
                continue;
            CQNLPt p;
            p.x = hit[0], p.y = hit[1], p.z = hit[2];
            // Row 2, column 5 gives 131077. The column must stay below 65536 or it spills into the
            // row bits.
            p.state = (r << 16) | c;
            out.AddPoint(p);
            if (depths)
                (*depths)[static_cast<size_t>(r) * view.columns + c] = distance;
            ++hits;
        }
    out.m_nScanId = (view.rows << 16) | view.columns;
    out.CalcBoundingBox();
    return hits;
}

CRangeView ViewAlong(CObjTriMesh& mesh, const float* centre, const float* direction, const float* columnAxis,
                     float width, float height, float spacing)
{
    mesh.CalcBoundingBox();
    float b[6];
    mesh.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float reach = std::sqrt((b[1] - b[0]) * (b[1] - b[0]) + (b[3] - b[2]) * (b[3] - b[2]) +
                                  (b[5] - b[4]) * (b[5] - b[4]));
    CRangeView view;
    view.spacing = spacing;
    // The extra one counts both edges: 12 mm at 0.1 mm gives 121 columns. A width that is no
    // multiple of the spacing is cut short at the far edge.
    view.columns = static_cast<int>(width / spacing) + 1;
    view.rows = static_cast<int>(height / spacing) + 1;
    const float* d = direction;
    const float* u = columnAxis;
    const float v[3] = {u[1] * d[2] - u[2] * d[1], u[2] * d[0] - u[0] * d[2], u[0] * d[1] - u[1] * d[0]};
    for (int k = 0; k < 3; ++k) {
        view.direction[k] = d[k];
        view.column[k] = u[k];
        view.row[k] = v[k];
        // Stepping back by the box diagonal puts the whole mesh ahead of the rays for any centre
        // inside the box.
        view.origin[k] = centre[k] - width / 2 * u[k] - height / 2 * v[k] - reach * d[k];
    }
    return view;
}

CRangeView UpperMolarView(CObjTriMesh& mesh, float spacing)
{
    const float centre[3] = {-28.5f, 10.0f, 25.0f};
    const float up[3] = {0, 0, 1};
    const float across[3] = {1, 0, 0};
    // Here the rows run along (0, -1, 0), so pixel (0, 0) starts at x = -34.5, y = 22.5.
    return ViewAlong(mesh, centre, up, across, 12.0f, 25.0f, spacing);
}

bool ReadDentalScan(const std::string& file, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath("dental/" + file);
    CQNLImportData reader(1);
    // The endings are matched in lower case only; any other name goes to the STL reader.
    const int result = file.ends_with(".ply")   ? reader.ReadPLY(path, &mesh)
                       : file.ends_with(".obj") ? reader.ReadOBJ(path, &mesh)
                                                : reader.ReadSTL(path, &mesh);
    if (result != 0)
        return false;
    mesh.CalcBoundingBox();
    return true;
}

bool UpperMolarImage(float spacing, CObjPtCloud& image, CRangeView& view)
{
    CObjTriMesh scan;
    if (!ReadDentalScan("upper_ios_100k.stl", scan))
        return false;
    view = UpperMolarView(scan, spacing);
    CastRangeImage(scan, view, image);
    return true;
}

std::string ScanFileText(const CRangeView& view, const std::vector<float>& depths)
{
    std::string text = StrFormat("%d  %d\n", view.rows, view.columns);
    for (int r = 0; r < view.rows; ++r) {
        for (int c = 0; c < view.columns; ++c) {
            const float depth = depths[static_cast<size_t>(r) * view.columns + c];
            // Depths are written in units of the spacing, since the reader multiplies by it: 5 mm
            // at 0.1 mm becomes 50.
            text += StrFormat(c ? " %.5f" : "%.5f", static_cast<double>(depth / view.spacing));
        }
        text += "\n";
    }
    // The grid reader places value v of row i, column j at (-i s, -j s, v s).
    const float* R = view.row;
    const float* U = view.column;
    const float* D = view.direction;
    const float* O = view.origin;
    // The row and column axes are negated to cancel the reader's minus signs: row 3 at 0.1 mm is
    // read as -0.3 and lands at +0.3 along the row axis.
    text += StrFormat("%f %f %f %f %f %f %f %f %f %f %f %f\n", -R[0], -R[1], -R[2], -U[0], -U[1], -U[2], D[0], D[1],
                      D[2], O[0], O[1], O[2]);
    return text;
}
