#pragma once
// Pieces of no volume: what a Boolean step leaves where two surfaces graze each other (a retention
// grid's underside on its shifted offset body, an element on a cut or an antagonist touching it):
// closed slivers a micrometre thick, double sheets, scraps of open surface. No such piece can be
// cast or is part of a design, so every step that merges, cuts or exports a casting removes them,
// the parts check lists none, and nothing of them is written.
//
// A piece is an edge-connected part of the mesh. It is of no volume when the volume its surface
// encloses (its magnitude: an inward void counts as well) is below kNoVolume, or when that volume
// spread over its surface is thinner than kNoThickness (a double sheet of any extent). For a
// closed piece that is the volume it holds; an open piece is judged by the volume its surface
// spans about its first point, which a flat or folded scrap lacks.

#include <string>
#include <vector>

class CObjTriMesh;

// mm³: what the parts message shows as a piece of "0.0 mm3".
inline constexpr double kNoVolume = 0.05;
// mm: the mean thickness 2 V / A of a piece that is a double sheet, not a body.
inline constexpr double kNoThickness = 0.01;

// One piece taken out: its triangle count, the volume it enclosed (mm³, signed: negative for an
// inward shell), whether it was closed, and the centre of its box.
struct CQNLPieceOfNoVolume {
    int triangles = 0;
    double volume = 0.0;
    bool closed = false;
    float at[3] = {0, 0, 0};
};

// Whether a piece with this signed volume (mm³) and surface area (mm²) is of no volume.
bool QnlIsOfNoVolume(double volume, double area);

// Whether the mesh, taken as one piece, is of no volume.
bool QnlIsPieceOfNoVolume(const CObjTriMesh& piece);

// Removes every piece of no volume from the mesh (with the points only they used) and writes one
// line for each to the log, naming the step (e.g. "Merge Elements"). A mesh of nothing but such
// pieces is left as it is: the casting checks refuse it. Returns the pieces removed.
std::vector<CQNLPieceOfNoVolume> QnlRemovePiecesOfNoVolume(CObjTriMesh& mesh, const std::string& step);

// The log line for a piece removed by the step.
std::string QnlPieceOfNoVolumeLogLine(const CQNLPieceOfNoVolume& piece, const std::string& step);
