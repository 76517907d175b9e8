#pragma once
// The separate pieces of a casting and the elements each holds. Elements that only touch (or
// lie a hair apart) are not joined by Merge Elements, and a casting of several pieces would be
// cast apart: Finalize Casting and Export Casting tell the user which elements each piece
// holds before they go on.
//
// A piece is an edge-connected part of the casting that encloses material (positive signed
// volume); a shell turned inward is a void inside another piece, not a piece of its own.

#include <string>
#include <vector>

class CObjTriMesh;

// One element of the casting: its name (as the user sees it) and its mesh.
struct CQNLCastingElement {
    std::string name;
    const CObjTriMesh* mesh = nullptr;
};

// One piece of the casting: its triangle count and the elements that lie in it (their names,
// in element order; a name that several elements share is numbered: "Clasp 1", "Clasp 2").
struct CQNLCastingPart {
    int triangles = 0;
    std::vector<std::string> elements;
};

// The pieces of the casting in the order of their lowest triangle. Each element goes to the
// piece nearest to most of its vertices (within 1 mm; an element farther from every piece is
// listed nowhere). An empty casting has no piece.
std::vector<CQNLCastingPart> QnlCastingParts(const CObjTriMesh& casting, const std::vector<CQNLCastingElement>& elements);

// What the user is told of a casting of more than one piece: the count, each piece's
// elements, why, and the question (e.g. "Export the casting anyway?") as the last line.
std::string QnlSeparatePartsMessage(const std::vector<CQNLCastingPart>& parts, const std::string& question);
