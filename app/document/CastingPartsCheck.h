#pragma once
// Before a casting leaves the program (Finalize Casting, Export Casting): a casting of more
// than one piece is never passed on silently. The user is told the pieces and the elements
// each holds, and answers whether to go on (Yes) or go back and join them (No).

#include <string>

class CQNLDoc;
class CObjTriMesh;

// True when the surface is one piece, or when the user chose to go on with several; the
// question ends the message ("Export the casting anyway?"). The surface is the casting's
// (the element itself, or the finishing tool's working copy of it); the elements are the
// document's objects the merged element ("FinalConstruction") names by its attribute ids, or
// the element itself when it was not merged.
bool QnlConfirmCastingPieces(CQNLDoc& doc, const CObjTriMesh& surface, const CObjTriMesh& element,
                             const std::string& question);
