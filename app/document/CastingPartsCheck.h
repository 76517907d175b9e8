#pragma once
// Before a casting leaves the program (Finalize Casting, Export Casting): a casting of more
// than one piece is never passed on silently. The user is told the pieces and the elements
// each holds, sees each piece in its own colour in the view, and answers whether to go on
// (Yes) or go back and join them (No).

#include <string>
#include <vector>

#include "analysis/parts/QnlCastingParts.h"

class CQNLDoc;
class CObjTriMesh;

// The elements of the casting by their display names ("Clasp (CastConst)"): the document's
// objects the merged element ("FinalConstruction") names by its attribute ids, or the element
// itself when it names none (a "FinalConstruction" of that kind is a finalized casting).
std::vector<CQNLCastingElement> QnlCastingElements(CQNLDoc& doc, const CObjTriMesh& element);

// True when the surface is one piece, or when the user chose to go on with several; the
// question ends the message ("Export the casting anyway?"). The surface is the casting's
// (the element itself, or the finishing tool's working copy of it), drawn in the colours of
// its pieces while the question is shown and as it was afterwards; the elements are those of
// QnlCastingElements.
bool QnlConfirmCastingPieces(CQNLDoc& doc, CObjTriMesh& surface, const CObjTriMesh& element, const std::string& question);
