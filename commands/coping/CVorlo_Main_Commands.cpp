// The coping commands Check Anatomic Coping (33364) and Fully Reduced Coping (33363, 33382);
// the partly reduced ones are in CVorlo_Main_PartlyReduced.cpp.
#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/coping/CVorlo_CopingSteps.h"
#include "commands/coping/CVorlo_Main.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "coping/CVorlo_OffsetTable.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

void CVorlo_Main::CheckAnatomicCoping(CObjTriMesh* coping, CObjTriMesh* offsetCoping)
{
    if (!m_pDoc)
        return;
    CVorlo_OffsetTable tables;
    std::vector<float> table;
    // ESC during the table or the offset leaves the document as it was, without a message.
    const CQNLEscWatch esc;
    const int altered = tables.BuildCheckAnatomicTable(coping, offsetCoping, table);
    CQNLToolboxCommand command(*m_pDoc, "Check Anatomic");
    if (vorlo_steps::ReplaceByOffset(command, esc, coping, offsetCoping, table, "Check Anatomic"))
        AfxMessageBox(StrFormat("Altered %d vertices", altered), MB_OK);
}

void CVorlo_Main::FullyReducedCoping(CObjTriMesh* coping, CQNLObject* offsetCoping)
{
    if (!m_pDoc)
        return;
    auto* reference = dynamic_cast<CObjTriMesh*>(offsetCoping);
    CVorlo_OffsetTable tables;
    std::vector<float> table;
    const CQNLEscWatch esc;
    if (tables.BuildFullyReducedTable(coping, reference, table, false) != 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Reduced Coping");
    // The reduced coping keeps the minimum wall where the moves onto the hull that folded it
    // can come back.
    vorlo_steps::ReplaceByOffset(command, esc, coping, reference, table, "Reduced Coping", true);
}
