#pragma once
// The sparse grids keep the entries of all their cubes in one array, cube after cube: each
// cube's entries form a run that starts where the runs of the cubes before it end.

#include <vector>

namespace QnlCubeRuns {

// Turns the cubes' counts into the starts of their runs, in the cubes' order, and sets the
// counts back to 0, so that the entries can be counted into their runs again as they are
// placed.
template <class Cube>
void StartRuns(std::vector<Cube>& cubes)
{
    decltype(Cube::first) first = 0;
    for (Cube& cube : cubes) {
        cube.first = first;
        first += cube.count;
        cube.count = 0;
    }
}

} // namespace QnlCubeRuns
