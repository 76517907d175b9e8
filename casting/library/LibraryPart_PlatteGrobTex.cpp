#include "casting/library/CastLibraryParts.h"
#include "casting/library/CastReliefTile.h"

// A coarse, irregular grain: 3 mm tile, 0.1 mm grid, up to 0.06 mm high, which the base reads
// at three times its height (0.18 mm); waves of one to three cycles per tile.
int MakePlateRoughTexture(CObjTriMesh* mesh)
{
    return MakeReliefTile(3.0f, 30, 0.06f,
                          {{1, 1, 1.0f, 0.3f}, {1, -2, 0.9f, 1.7f}, {2, 1, 0.7f, 0.9f}, {3, -1, 0.5f, 2.6f}, {-1, 3, 0.4f, 0.2f}},
                          mesh);
}
