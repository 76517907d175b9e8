#include "casting/library/CastLibraryParts.h"
#include "casting/library/CastReliefTile.h"

// A fine, even stipple: 2 mm tile, 0.05 mm grid, up to 0.08 mm high (read at scale 1), with
// waves of two to four cycles per tile in several directions so that no stripes show.
int MakePlateMediumTexture(CObjTriMesh* mesh)
{
    return MakeReliefTile(2.0f, 40, 0.08f,
                          {{2, 1, 1.0f, 0.0f}, {-1, 3, 0.8f, 1.1f}, {3, -2, 0.7f, 2.3f}, {4, 1, 0.5f, 0.4f}, {1, -4, 0.5f, 2.9f}},
                          mesh);
}
