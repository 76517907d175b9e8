// The offset table commands and the dialog steps of the tables: Check Anatomic Coping Table
// (33375), Fully Reduced Coping Table (33376, 33378), Find Fully Reducing Areas (33396) and
// Partly Reduced Coping Table (33377, 33379).
#include <filesystem>

#include "app/program/CQNLApp.h"
#include "commands/coping/CVorlo_CopingSteps.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "platform/StrFormat.h"
#include "coping/CVorlo_OffsetTable.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/coping/CVorlo_FullyRedCopingDlg.h"
#include "tools/coping/CVorlo_PartlyRedCopingDlg.h"
#include "tools/measuring/CDisplayConfValDlg.h"

namespace {

// Writes the table files (a failure is told, the table still shown) and opens the value
// display on the coping.
void WriteAndShow(CVorlo_OffsetTable& tables, CQNLApp* app, CObjTriMesh* coping, const std::vector<float>& table)
{
    const std::filesystem::path folder = app ? std::filesystem::path(app->m_DataPath) : std::filesystem::path();
    // The files and the display are independent: a failed write is told and the display opens all
    // the same.
    if (tables.WriteTableFiles(coping, table, folder) != 0)
        AfxMessageBox("The offset table files could not be written to " + folder.string(), MB_OK);
    // The display is opened with Create and not DoModal, so it has to outlive this function and
    // lives on the heap.
    auto* display = new CDisplayConfValDlg;
    display->SetObjects({coping});
    display->m_strCaption = "Show OffsetTable";
    display->m_bHideOthers = true;
    // Values that are refused stop the window from being created at all. In either failing case no
    // window is left to look after the object, so it is deleted here.
    if (!display->SetValues(table) || !display->Create(CDisplayConfValDlg::IDD))
        delete display;
}

} // namespace

// Returns 0 with the table filled, -1 after Cancel or a failed calculation, and kQnlStopped after
// a stop. With regionsOnly no dialog appears and the default region values go into the
// calculation.
int CVorlo_OffsetTable::BuildFullyReducedTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping,
                                               std::vector<float>& table, bool regionsOnly)
{
    const vorlo_steps::ToothAxes axes = vorlo_steps::ReadToothAxes(m_pView);
    // Writes the options into this object, so it has to run before the calculation that works on
    // it.
    vorlo_steps::ApplyCopingOptions(m_pApp, *this);
    CVorlo_RegionValues values;
    if (!regionsOnly) {
        CVorlo_FullyRedCopingDlg dlg;
        dlg.m_fMesial = values.mesial;
        dlg.m_fOral = values.oral;
        dlg.m_fOcclusal = values.occlusal;
        dlg.m_fDistal = values.distal;
        dlg.m_fBuccal = values.buccal;
        dlg.m_fApical = values.apical;
        // The axes are shown as text for information; after OK just the six distances are read
        // back.
        dlg.m_strOcclusal = vorlo_steps::AxisText(axes.occlusal);
        dlg.m_strBuccal = vorlo_steps::AxisText(axes.buccal);
        dlg.m_strMesial = vorlo_steps::AxisText(axes.mesial);
        if (dlg.DoModal() != IDOK)
            return -1;
        // The order here is buccal, mesial, occlusal, distal, oral, apical, which is not the order
        // in which the dialog was filled. All six are floats, so a mix-up would compile and move a
        // distance to another side of the tooth.
        values = {dlg.m_fBuccal, dlg.m_fMesial, dlg.m_fOcclusal, dlg.m_fDistal, dlg.m_fOral, dlg.m_fApical};
    }
    CQNLWaitCursor wait;
    CQNLToolboxCommand::ShowStatus("Calculating...");
    const int rc = CalcFullyReducedTable(table, axes.buccal, axes.mesial, axes.occlusal, values, coping, offsetCoping,
                                         regionsOnly);
    CQNLToolboxCommand::ShowStatus("Ready");
    // A stop keeps its own code so that a caller can tell it from a failure. The status line is
    // already back at "Ready" by then.
    if (rc == kQnlStopped)
        return kQnlStopped;
    // Any result from 0 up counts as success: 12 becomes 0, while other negative codes become -1.
    return rc >= 0 ? 0 : -1;
}

int CVorlo_OffsetTable::BuildPartlyReducedTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, CObjPtCloud* curve,
                                                std::vector<float>& table, float distance)
{
    // Just a negative distance opens the dialog, which starts at 0.3. A distance of 0 is used as
    // given.
    if (distance < 0.0f) {
        CVorlo_PartlyRedCopingDlg dlg;
        dlg.m_fDistance = 0.3f;
        // Cancel (-2) is no failure: it is not told.
        if (dlg.DoModal() != IDOK)
            return -2;
        distance = dlg.m_fDistance;
    }
    CQNLWaitCursor wait;
    CQNLToolboxCommand::ShowStatus("Calculating...");
    const int rc = CalcPartlyReducedTable(table, coping, offsetCoping, curve, distance);
    CQNLToolboxCommand::ShowStatus("Ready");
    return rc >= 0 ? 0 : -1;
}

void CVorlo_OffsetTable::ShowCheckAnatomicTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping)
{
    std::vector<float> table;
    // The return value is the count of altered vertices that Check Anatomic Coping reports; here
    // the table is shown instead, so the count is not kept.
    BuildCheckAnatomicTable(coping, offsetCoping, table);
    WriteAndShow(*this, m_pApp, coping, table);
}

void CVorlo_OffsetTable::ShowFullyReducedTable(CObjTriMesh* coping, CQNLObject* offsetCoping, bool regionsOnly)
{
    std::vector<float> table;
    // Cancel, stop and failure all end here without a message or a display.
    if (BuildFullyReducedTable(coping, dynamic_cast<CObjTriMesh*>(offsetCoping), table, regionsOnly) == 0)
        WriteAndShow(*this, m_pApp, coping, table);
}

void CVorlo_OffsetTable::ShowPartlyReducedTable(CObjTriMesh* coping, CQNLObject* offsetCoping, CObjPtCloud* curve)
{
    std::vector<float> table;
    const int rc = BuildPartlyReducedTable(coping, dynamic_cast<CObjTriMesh*>(offsetCoping), curve, table, -1.0f);
    if (rc == 0)
        WriteAndShow(*this, m_pApp, coping, table);
    else if (rc == -1)
        CQNLToolboxCommand::Refuse(StrFormat("The partly reduced table of %s could not be calculated from the curve: "
                                             "it crosses the coping off its rings and meridians",
                                             coping->GetName().c_str()));
}
