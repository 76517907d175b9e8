#pragma once
// The separate pieces of a casting and the elements each holds. Elements that only touch (or
// lie a hair apart) are not joined by Merge Elements, and a casting of several pieces would be
// cast apart: Finalize Casting and Export Casting tell the user which elements each piece
// holds before they go on.
//
// A piece is an edge-connected part of the casting that encloses material (positive signed
// volume); a shell turned inward is a void inside another piece, not a piece of its own, and a
// piece of no volume (QnlPiecesOfNoVolume.h) is no piece of the casting at all.
//
// A piece that holds no element is a fragment that a cut or a subtraction left of an element:
// below kLooseFragmentVolume it is no part of the design and is removed (QnlRemoveLooseFragments);
// a larger one is told with its size and the element it lies nearest to.

#include <string>
#include <vector>

class CObjTriMesh;

// Pieces holding no element that enclose less than this (mm³) are loose fragments.
inline constexpr double kLooseFragmentVolume = 5.0;

// One element of the casting: its name (as the user sees it) and its mesh; finalizedCasting
// when the element is a casting finished before as a whole (its pieces are named as its own).
struct CQNLCastingElement {
    std::string name;
    const CObjTriMesh* mesh = nullptr;
    bool finalizedCasting = false;
};

// One piece of the casting: its triangle count and the elements that lie in it (their names,
// in element order; a name that several elements share is numbered: "Clasp 1", "Clasp 2");
// the volume it encloses (mm³); for a piece without elements the element it is a piece of
// (ofElement: it holds some of that element's triangles, as a fragment a cut left apart) or
// else the element it lies nearest to (its shown name; empty without elements), whether that
// element is a finalized casting, and the indices of its triangles in the casting.
struct CQNLCastingPart {
    int triangles = 0;
    std::vector<std::string> elements;
    double volume = 0.0;
    std::string nearest;
    bool ofElement = false;
    bool ofFinalizedCasting = false;
    std::vector<int> triangleIds;
};

// The pieces of the casting in the order of their lowest triangle. Each element goes to the
// piece nearest to most of its vertices (within 1 mm; an element farther from every piece is
// listed nowhere). An empty casting has no piece.
std::vector<CQNLCastingPart> QnlCastingParts(const CObjTriMesh& casting, const std::vector<CQNLCastingElement>& elements);

// Removes the loose fragments of the casting: the pieces that hold no element and enclose less
// than kLooseFragmentVolume (the casting must have at least one element; with none nothing is
// removed). Returns the removed pieces (their triangle ids are of the casting before).
std::vector<CQNLCastingPart> QnlRemoveLooseFragments(CObjTriMesh& casting, const std::vector<CQNLCastingElement>& elements);

// Deletes the triangles (indices into the mesh) and the points only they used.
void QnlDeleteTriangles(CObjTriMesh& mesh, const std::vector<int>& triangles);

// The line of the log for a removed fragment: its size, where it lay and why it went.
std::string QnlLooseFragmentLogLine(const CQNLCastingPart& fragment);

// The colour (0x00RRGGBB) and its name in which the view shows piece i of several.
int QnlPartColour(size_t i);
const char* QnlPartColourName(size_t i);

// What the user is told of a casting of more than one piece: the count, each piece's colour
// in the view and its elements (a piece without any: its size and the element it lies nearest
// to, or that it is a piece of the finalized casting), why, and the question (e.g. "Export the
// casting anyway?") as the last line.
std::string QnlSeparatePartsMessage(const std::vector<CQNLCastingPart>& parts, const std::string& question);

// Six times the signed volume the triangles enclose: positive for an outward-facing shell.
double QnlSignedVolume6(const CObjTriMesh& mesh);
