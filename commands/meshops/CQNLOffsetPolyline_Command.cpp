// The framework command "Offset Polyline" (33448): every selected polyline offset in the x-y
// plane of its coordinates by the typed distance, each contour a new polyline "Offset k".

#include <cstdio>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "meshops/offset/CQNLOffsetPolyline.h"
#include "platform/CQNLUserInterface.h"
#include "tools/parameters/CSingleParamInputDlg.h"

// Computes offset contours for each selected polyline and adds them as closed lines beside or in
// place of their source. Offset2D works on cells as large as the polyline's average point spacing,
// so a denser polyline gets a finer grid. It may return several contours for one polyline, which
// is why the source is moved to undo separately, after all of them are added.
void CQNLOffsetPolyline::OffsetPolylineCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> polylines = toolbox::AcceptSelection<CObjPtCloud>(selection, toolbox::kNoPolyline);
    if (!m_pDoc || polylines.empty())
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Offset Polyline", "Offset:       ", "mm            ", 0.5f, 1))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Offset Polyline", "Calculating offset...");
    for (CObjPtCloud* polyline : polylines) {
        // A negative distance means it has not been calculated yet; otherwise the stored value is
        // reused.
        if (polyline->m_fAvgPointDistance < 0.0f)
            polyline->CalcAvgPointDistance();
        const float cell = polyline->m_fAvgPointDistance;
        std::vector<CObjPtCloud*> contours;
        // A failed call may still have left contours in the list, and they are freed here. Fail
        // then has no result to take, hence the nullptr.
        if (Offset2D(polyline, dlg.m_fValue, cell, cell, 1, &contours) != 0) {
            for (CObjPtCloud* contour : contours)
                delete contour;
            CQNLToolboxCommand::Fail(nullptr, "Error offsetting polyline");
            continue;
        }
        for (size_t k = 0; k < contours.size(); ++k) {
            char group[32];
            std::snprintf(group, sizeof group, "Offset %d", static_cast<int>(k));
            CObjPtCloud* contour = contours[k];
            command.AddResult(polyline, contour, 1, group, true);
            // Colours count up from the source: a polyline with index 2 gets contours 3, 4 and so
            // on. Colour and closed flag are set after AddResult, because the document gives a
            // result its source's display flags.
            contour->SetColorIndex(polyline->GetColorIndex() + static_cast<int>(k) + 1);
            contour->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        }
        if (!dlg.m_nKeepOldData)
            command.MoveToUndo(polyline);
    }
}

static void RegisterOffsetPolylineCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33448, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLOffsetPolyline::OffsetPolylineCommand",
                                         &CQNLOffsetPolyline::OffsetPolylineCommand));
}

static const CQNLCommandSource kOffsetPolylineCommandRows(RegisterOffsetPolylineCommandRows);
