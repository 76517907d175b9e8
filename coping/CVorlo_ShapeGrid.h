#pragma once
// The grid size word of the coping module's grids. A shape grid, a shape mesh and a connector
// grid keep their meridian count M (points per ring) in the low 16 bits and their ring count R
// in the high 16 bits of the object's scan id: word = M + (R << 16). A shape grid is a point
// list of R x M points stored ring by ring (point r x M + m is ring r, meridian m); ring 0 is
// the north pole repeated M times. On a "ShapeBorder" companion and on a border polyline the
// same word holds the shape kind instead: 0 open (a stump coping), 1 closed (a pontic).

class CQNLObject;

namespace vorlo {

// The largest ring or meridian count the word can carry.
constexpr int kMaxGridCount = 0xFFFF;
// Shape kinds held by a companion's or border's word.
constexpr int kOpenShape = 0;
constexpr int kClosedShape = 1;

inline int GridMeridians(int word) { return word & 0xFFFF; }
inline int GridRings(int word) { return (word >> 16) & 0xFFFF; }
// Whether both counts fit their half of the word (0 .. kMaxGridCount).
inline bool FitsGridWord(int meridians, int rings)
{
    return meridians >= 0 && rings >= 0 && meridians <= kMaxGridCount && rings <= kMaxGridCount;
}
// M + (R << 16) for counts that fit (the int is negative from R = 32768 on, as the bits say).
int GridSizeWord(int meridians, int rings);
// Writes the word of M and R into the object's scan id; false, the object untouched, when the
// word cannot hold the counts.
bool SetGridSize(CQNLObject* object, int meridians, int rings);

} // namespace vorlo
