#pragma once
// The coping module's main commands: Export Shape (33355), Check Anatomic Coping (33364), Fully Reduced Coping
// (33363, without an offset coping 33382) and Partly Reduced Coping Front (33387, 33390) and
// Molar (33388, 33389). Each builds an offset table, offsets the coping with it and puts the
// result in the coping's place (Undo brings the coping back). The bodies live in
// CVorlo_Main_Commands.cpp; the shared steps in CVorlo_CopingSteps.h.

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CVorlo_Main : public CQNLBase {
public:
    ~CVorlo_Main() override = default;

    // Export Shape (33355, CVorlo_Main_ExportShape.cpp): the shape grid of every selected shape
    // mesh, rebuilt at the "Max. Distance" spacing of the coping options, written as a ".asc"
    // file chosen in a save dialog. An object without its "ShapeBorder" companion, one whose
    // grid cannot be rebuilt and a file that cannot be written are told; Cancel ends the command.
    void ExportShape(const std::vector<CQNLObject*>& selection);
    // The save dialog "Export Shape" in the data folder with the mesh's name proposed: 0 with the
    // path (its folder becomes the data folder), -1 after Cancel.
    int AskShapeFileName(std::string& path, CObjTriMesh* mesh);

    void CheckAnatomicCoping(CObjTriMesh* coping, CObjTriMesh* offsetCoping);
    // offsetCoping may be null (the pontic forms).
    void FullyReducedCoping(CObjTriMesh* coping, CQNLObject* offsetCoping);
    void PartlyReducedCopingFront(CObjTriMesh* coping, CQNLObject* offsetCoping);
    void PartlyReducedCopingMolar(CObjTriMesh* coping, CQNLObject* offsetCoping);

    // The partly reduced table of the curve (a negative distance asks the user), negated and
    // offset into result: 0, or -1 when the dialog was cancelled or the table or offset failed.
    int OffsetByPartlyReducedTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, CObjPtCloud* curve,
                                   CObjTriMesh* result, float distance);

private:
    void PartlyReducedCoping(CObjTriMesh* coping, CQNLObject* offsetCoping, bool front);
};
