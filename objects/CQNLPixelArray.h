#pragma once
// The raster of a grid scan (range image) as a table of point pointers: the scanned object's
// scan id holds the raster size (rows << 16 | columns) and each point's state its raster
// position (row << 16 | column), so that grid neighbours are found by index arithmetic.
// The table points into the object's point vector, which must stay unchanged while the table
// is in use; it owns nothing.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjTriMesh;

class CQNLPixelArray : public CQNLBase {
public:
    // An empty table: all numbers 0, no cells.
    CQNLPixelArray() = default;
    ~CQNLPixelArray() override = default;

    // Back to the empty table.
    void Reset();
    // Builds the table over the cloud's points. With indices given the states and the scan id
    // must already hold the raster (spacing = the cloud's average point distance); otherwise
    // the raster is found from the geometry by the installed raster finder (the meshing
    // layer's CQNLMeshPoints::CalcPixelIndices), which overwrites the states and the scan id.
    // False (table empty) when no raster is found, no finder is installed, or
    // the scan id asks for a table far larger than the points could fill (more than 64 cells
    // per point and more than 2^26 cells). A point whose packed position lies outside the
    // table (a negative state, a row or column beyond the size) is left out.
    bool BuildFromCloud(CObjPtCloud* cloud, bool indicesGiven);
    // Finds the raster of a cloud without one: 0 with the states, the scan id and the spacing
    // set, anything else when none is found. The meshing layer installs
    // CQNLMeshPoints::CalcPixelIndices at start, so this layer does not depend on it.
    using RasterFinder = int (*)(CObjPtCloud* cloud, float& spacing);
    static void InstallRasterFinder(RasterFinder finder);
    // The same over a mesh's points and scan id, spacing = its average edge length.
    bool BuildFromMesh(CObjTriMesh* mesh);
    // Whether a table of that many cells is built for that many points (see BuildFromCloud).
    static bool AcceptsSize(long long cells, size_t points);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetNumPoints() const { return m_nNumPoints; }
    int GetNumNormals() const { return m_nNumNormals; }
    float GetSpacing() const { return m_fSpacing; }
    // The point at (column, row), or null for an empty cell or a position outside the table.
    CQNLPt* GetCell(int column, int row) const;

    // Writes the row's width cell pointers into out[0 .. width) (the caller sized out); nothing
    // for a row outside the table.
    void GetRow(std::vector<CQNLPt*>& out, int row) const;
    // Appends the non-null cells of the square of half-width h around (column, row), clipped to
    // the table, centre included, rows outer and columns inner, both ascending.
    void GetNeighbours(std::vector<CQNLPt*>& out, int column, int row, int halfWidth) const;
    // Appends the points of the square of n = ceil(radius / spacing) cells around the centre
    // cell whose squared distance from the centre point is below radius squared (centre
    // included); returns the size of out. Nothing is appended for an empty centre cell.
    int GetNeighboursInRadius(int column, int row, std::vector<CQNLPt*>& out, float radius) const;
    // Normal of p from its grid neighbours (any may be null): v x u of the row tangent v and
    // the column tangent u (central where both sides exist, else one-sided), normalised.
    // 0 with the normal ((0, 0, 0) for parallel tangents), -1 when a direction has no
    // neighbour.
    int CalcPointNormal(const CQNLPt* p, const CQNLPt* left, const CQNLPt* right, const CQNLPt* next,
                        const CQNLPt* previous, float* normal) const;
    // A normal for every point that has neighbours in both directions (state 0, normal set);
    // the others get state -1 and keep their normal. The packed positions in the states are
    // overwritten. Returns the number of normals.
    int CalcNormals();
    // Replaces every normal of a point of non-negative state by the normalised sum of the
    // normals of non-negative state within the radius (from the normals as they were before).
    void SmoothNormals(float radius);

private:
    // Fills the cells from the points' packed positions (width and height already set).
    bool Fill(std::vector<CQNLPt>& points, int scanId);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nNumPoints = 0;
    int m_nNumNormals = 0;
    float m_fSpacing = 0.0f;
    std::vector<CQNLPt*> m_Cells;
};
