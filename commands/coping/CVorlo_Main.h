#pragma once
// The coping module's coping commands: Check Anatomic Coping (33364), Fully Reduced Coping
// (33363, without an offset coping 33382) and Partly Reduced Coping Front (33387, 33390) and
// Molar (33388, 33389). Each builds an offset table, offsets the coping with it and puts the
// result in the coping's place (Undo brings the coping back). The bodies live in
// CVorlo_Main_Commands.cpp; the shared steps in CVorlo_CopingSteps.h.

#include <string>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CVorlo_Main : public CQNLBase {
public:
    ~CVorlo_Main() override = default;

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
