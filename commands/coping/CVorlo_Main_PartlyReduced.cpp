// Partly Reduced Coping Front (33387, pontic form 33390) and Molar (33388, 33389): the reduction
// area of the tooth is searched, its partly reduced table built and the coping offset by it.
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/coping/CVorlo_CopingSteps.h"
#include "commands/coping/CVorlo_Main.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "coping/CVorlo_FindRedArea.h"
#include "coping/CVorlo_OffsetTable.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

// Reduces the part of a coping that lies in an area searched on the tooth. The front and molar
// entries differ in one flag, which selects the angle question and the search. The shared routine
// then passes the found curve to this method, which turns it into a table and offsets the coping
// into a new mesh. The document's coping is replaced in the last step, after the search, table and
// offset have all succeeded.
int CVorlo_Main::OffsetByPartlyReducedTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, CObjPtCloud* curve,
                                            CObjTriMesh* result, float distance)
{
    CVorlo_OffsetTable tables;
    std::vector<float> table;
    if (tables.BuildPartlyReducedTable(coping, offsetCoping, curve, table, distance) != 0)
        return -1;
    // The offset's own return value passes through unchanged, because the caller compares it with
    // kQnlStopped.
    return vorlo_steps::OffsetByTable(coping, offsetCoping, table, result);
}

void CVorlo_Main::PartlyReducedCopingFront(CObjTriMesh* coping, CQNLObject* offsetCoping)
{
    PartlyReducedCoping(coping, offsetCoping, true);
}

void CVorlo_Main::PartlyReducedCopingMolar(CObjTriMesh* coping, CQNLObject* offsetCoping)
{
    PartlyReducedCoping(coping, offsetCoping, false);
}

void CVorlo_Main::PartlyReducedCoping(CObjTriMesh* coping, CQNLObject* offsetCoping, bool front)
{
    if (!m_pDoc)
        return;
    // Null for the pontic forms, and also for an object that is no mesh; both run without a
    // reference.
    auto* reference = dynamic_cast<CObjTriMesh*>(offsetCoping);
    float h = 0, v = 0;
    // The angles are settled before a command or a mesh exists, so leaving here has nothing to
    // undo or free.
    if (!vorlo_steps::AskAreaAngles(vorlo_steps::ReadToothAxes(m_pView), front, h, v))
        return;
    CObjPtCloud curve;
    {
        // The block ends the search's command before the "Reduced Coping" command is made below,
        // so the two do not overlap.
        CQNLToolboxCommand area(*m_pDoc, "Find Area Front");
        if (front)
            area.BeginStep();
        const vorlo_steps::ToothAxes axes = vorlo_steps::ReadToothAxes(m_pView);
        CVorlo_FindRedArea areas;
        const int found = front ? areas.FindReductionAreaFront(coping, axes.buccal, axes.occlusal, h, v, &curve)
                                : areas.FindReductionAreaMolar(coping, axes.buccal, axes.occlusal, h, v, &curve);
        if (found != 0) {
            // An area that was not found would reduce nothing: the coping stays as it is.
            AfxMessageBox(StrFormat("Error finding area in object %s", coping->GetName().c_str()), MB_OK);
            return;
        }
    }
    // Each way out below has to deal with this mesh: it is deleted after a stop, passed to the
    // failure report after an error, and otherwise put in the coping's place.
    auto* result = new CObjTriMesh;
    const CQNLEscWatch esc;
    // The negative distance makes the table step ask the user for it.
    const int offset = OffsetByPartlyReducedTable(coping, reference, &curve, result, -1.0f);
    // This test has to come before the failure test: ESC during the table can come back as a plain
    // -1, which would otherwise be reported as an error. The watch also catches a press when the
    // offset still returned 0.
    if (offset == kQnlStopped || esc.Pressed()) {
        // Stopped by the user: no reduced coping and no message.
        delete result;
        return;
    }
    if (offset != 0) {
        vorlo_steps::ReportOffsetFailure(result);
        return;
    }
    CQNLToolboxCommand command(*m_pDoc, "Reduced Coping");
    command.BeginStep();
    vorlo_steps::PutResult(command, coping, result, "Reduced Coping");
}
