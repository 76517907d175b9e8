#pragma once
// Range images made by casting a regular grid of parallel rays onto a mesh, as a grid scanner
// would measure it: row after row, each hit point carrying its raster position (row << 16 |
// column) and the cloud's scan id the raster size (rows << 16 | columns). Pixels whose ray
// misses stay empty.

#include <string>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

struct CRangeView {
    float origin[3] = {0, 0, 0};    // ray start of pixel (0, 0)
    float column[3] = {1, 0, 0};    // unit step from one column to the next
    float row[3] = {0, -1, 0};      // unit step from one row to the next: column x direction
    float direction[3] = {0, 0, -1}; // the rays' direction
    float spacing = 0.1f;
    int columns = 0;
    int rows = 0;
};

// Casts the view's rays onto the mesh (its search grid built when missing). Returns the number
// of hits; the depth of each hit along the ray goes to depths (row-major, 0 for a miss) when
// depths is not null.
int CastRangeImage(CObjTriMesh& mesh, const CRangeView& view, CObjPtCloud& out, std::vector<float>* depths = nullptr);

// A view of width x height mm centred on the line through centre along direction (unit), the
// columns along columnAxis (unit, perpendicular to it) and the rows along columnAxis x
// direction, as a grid scanner lays out its files; the rays start outside the mesh's box.
CRangeView ViewAlong(CObjTriMesh& mesh, const float* centre, const float* direction, const float* columnAxis,
                     float width, float height, float spacing);
// The occlusal side of the right molars and premolars of the upper scan "upper_ios_100k" (its
// teeth face -z), seen from below: 12 mm across, 25 mm along the arch.
CRangeView UpperMolarView(CObjTriMesh& mesh, float spacing);

// The dental scan of the shared data read as a mesh (PLY, OBJ or STL by the extension); false when
// it cannot be read.
bool ReadDentalScan(const std::string& file, CObjTriMesh& mesh);

// The range image of UpperMolarView cast onto "upper_ios_100k.stl" at the spacing, with its
// view; false when the scan cannot be read.
bool UpperMolarImage(float spacing, CObjPtCloud& image, CRangeView& view);

// The ".dat" scan file of a cast range image (depths as CastRangeImage gives them, the spacing
// taken as the scanner resolution): the "%d  %d" size line, one line of depth values per row
// (0 where the ray missed) and the transform line that places the grid reader's points
// (-i s, -j s, v s) onto the cast hits.
std::string ScanFileText(const CRangeView& view, const std::vector<float>& depths);
