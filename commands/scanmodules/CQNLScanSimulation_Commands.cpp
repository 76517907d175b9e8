// Command 33566 of the scan simulation: the confidence values of simulated scans in the value
// display, and its dispatcher row.

#include <utility>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanSimulation.h"
#include "tools/measuring/CDisplayConfValDlg.h"

void CQNLScanSimulation::DisplayConfidenceValues(const std::vector<CQNLObject*>& selection)
{
    std::vector<float> values;
    for (CQNLObject* object : selection) {
        const std::vector<CQNLPt>* points = nullptr;
        if (object->GetType() == CQNLObject::kPtCloud)
            points = &static_cast<CObjPtCloud*>(object)->m_Points;
        else if (object->GetType() == CQNLObject::kTriMesh)
            points = &static_cast<CObjTriMesh*>(object)->m_Points;
        if (points)
            for (const CQNLPt& p : *points)
                values.push_back(p.nx);
    }
    auto* display = new CDisplayConfValDlg;
    display->SetObjects(selection);
    display->m_strCaption = "Display Confidence Values";
    if (!display->SetValues(values) || !display->Create(CDisplayConfValDlg::IDD)) {
        delete display;
        return;
    }
    display->ShowWindow(SW_SHOW);
}

static void RegisterScanSimulationRows(CQNLCommandRows& rows)
{
    // The display shows the values: the dispatcher leaves the views as they are.
    CQNLCommandRowData row = QnlDirectRow(QnlRowCall("CQNLScanSimulation::DisplayConfidenceValues",
                                                     {EQnlRowArg::kStage1},
                                                     &CQNLScanSimulation::DisplayConfidenceValues));
    row.ending = EQnlRowEnding::kNoUpdate;
    rows.Register(33566, QnlOfferedOn({CQNLObject::kPtCloud}, std::move(row)));
}

static const CQNLCommandSource kScanSimulationRows(RegisterScanSimulationRows);
