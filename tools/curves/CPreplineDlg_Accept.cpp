// What the curve-definition dialog does with the line: the automatic detection of the
// preparation-line modes at set-up, and Accept by mode: the line stored under its fixed name,
// stored as a curve, handed to a finishing operation, or the model cut along it into jaw and
// cap; after closing, the mode's follow-up dialog.
#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/curves/CPreplineDlg.h"
#include "tools/curves/PreplineModes.h"

namespace {

constexpr int kYellow = 0x00FFFF;
constexpr int kRed = 255;
constexpr int kSlices = 200;

// The look of every line the dialog hands to the document.
void StyleLine(CObjPtCloud& line, bool closed)
{
    line.SetColor(kYellow);
    line.SetDisplayMode(CQNLObject::kPolyline);
    line.SetPointSize(3);
    line.m_DisplayFlags = CObjPtCloud::kFlag3D | (closed ? CObjPtCloud::kFlagLineClosed : 0);
}

} // namespace

// ---- Detection -----------------------------------------------------------------------------------

int CPreplineDlg::DetectLine()
{
    QnlUI().BeginWaitCursor();
    delete m_pLine;
    m_pLine = new CObjPtCloud;
    m_pLine->SetDisplayMode(CQNLObject::kPolyline);
    int result = 0;
    if ((m_nMode == 0 || m_nMode == 2) && m_pSurface) {
        CObjPtCloud detected;
        const CQNLEscWatch esc;
        if (m_nMode == 0) {
            m_Detection.m_bExtendedTracking = m_bExtendedTracking ? 1 : 0;
            result = m_Detection.DetectPL(m_pSurface, kSlices, &detected);
        } else {
            result = m_DetectionInlay.DetectPL(m_pSurface, kSlices, &detected);
        }
        m_bDetectionStopped = esc.Pressed();
        if (m_bDetectionStopped) {
            // Stopped by the user: no line and nothing said; the tool closes as it opened.
            QnlUI().EndWaitCursor();
            return kQnlStopped;
        }
        if (result != 0) {
            AfxMessageBox(StrFormat("Automatic prepline detection in %s failed", m_pSurface->GetName().c_str()));
            detected.m_Points.clear();
        }
        if (!detected.m_Points.empty()) {
            CQNLPtCloudFunc cloud;
            cloud.ResampleBySpacing(&detected, m_pLine, 0.1f, 0);
        }
        // Ten control points spread over the line.
        std::vector<CQNLPt>& points = m_pLine->m_Points;
        const size_t n = points.size();
        for (CQNLPt& p : points)
            p.state = -1;
        for (size_t i = 0; i < 10 && n >= 2; ++i) {
            const size_t index = i * n / 10;
            if (index < n - 1)
                points[index].state = static_cast<int>(i);
        }
        m_pLine->CalcBoundingBox();
    }
    QnlUI().EndWaitCursor();
    return result;
}

// ---- Accept --------------------------------------------------------------------------------------

void CPreplineDlg::OnOK()
{
    if (!m_pModeRow || !m_pSurface || !m_pLine)
        return;
    // A line too short for the element it is to make is refused, the line kept to go on with.
    const bool closed = !m_bLineEndsOpen;
    const std::string refusal = m_LineCheck ? m_LineCheck(*m_pLine, closed) : QnlPreplineLineRefusal(m_nMode, *m_pLine, closed);
    if (!refusal.empty()) {
        CQNLMonitor::GetInstance()->Log(refusal + "\n");
        AfxMessageBox(refusal, MB_OK);
        return;
    }
    switch (m_pModeRow->accept) {
    case EPreplineAccept::kStoreLine: StoreLine(m_pModeRow->name); break;
    case EPreplineAccept::kStoreCurve: StoreCurve(); break;
    case EPreplineAccept::kCutModel:
        // A failed cut keeps the dialog open with the line, so the user can correct it.
        if (!CutModel())
            return;
        break;
    case EPreplineAccept::kInsertCut:
    case EPreplineAccept::kPartialReduction: {
        const bool reduction = m_pModeRow->accept == EPreplineAccept::kPartialReduction;
        if (reduction)
            ShowWindow(0);
        if (m_pDoc)
            CQNLToolEntryPoints::Get().Open(
                *m_pDoc, {reduction ? EQnlTool::kFinCutPartialReduction : EQnlTool::kFinCutInsert,
                          reduction ? "Partial Reduction" : "Insert Cut", m_nMode, {m_pSurface, m_pLine}});
        break;
    }
    }
    m_bAccepted = true;
    DestroyWindow();
}

void CPreplineDlg::StoreLine(const char* name)
{
    if (!m_pDoc)
        return;
    StyleLine(*m_pLine, !m_bLineEndsOpen);
    m_pLine->CalcBoundingBox();
    m_pDoc->AddObject(nullptr, m_pLine, 1);
    m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(m_pLine->GetId()));
    m_pLine->SetName(name);
    m_pLine->SetGroupName("Defined");
    // The document owns it now.
    m_pStoredLine = m_pLine;
    m_pLine = nullptr;
}

void CPreplineDlg::StoreCurve()
{
    if (!m_pDoc)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Draw Curve");
    command.AddResult(m_pSurface, m_pLine, 1, "Curve", false);
    StyleLine(*m_pLine, !m_bLineEndsOpen);
    m_pLine = nullptr;
}

bool CPreplineDlg::CutModel()
{
    if (!m_pDoc)
        return false;
    m_Correction.ResampleCurve(m_pLine);
    auto* cap = new CObjTriMesh;
    auto* jaw = new CObjTriMesh;
    auto* newLine = new CObjPtCloud;
    // The undo step begins with the first result, so a failed cut leaves the document and its
    // last undo step alone.
    CQNLToolboxCommand command(*m_pDoc, "Detect Prepline");
    QnlUI().BeginWaitCursor();
    const int result = m_Detection.CutAlongPL(m_pSurface, m_pLine, cap, jaw, newLine);
    QnlUI().EndWaitCursor();
    if (result < 0) {
        delete cap;
        delete jaw;
        delete newLine;
        AfxMessageBox(StrFormat("Could not segment object %s", m_pSurface->GetName().c_str()));
        return false;
    }
    command.AddResult(m_pSurface, jaw, 1, "Jaw", true);
    command.AddResult(m_pSurface, cap, 1, "Cap", true);
    cap->SetColor(kRed);
    m_pLine->CalcBoundingBox();
    command.AddResult(m_pSurface, m_pLine, 1, "Prepline", false);
    StyleLine(*m_pLine, true);
    m_pLine->SetVisible(0);
    m_pLine = nullptr;
    command.AddResult(m_pSurface, newLine, 1, "New Prepline", false);
    StyleLine(*newLine, true);
    command.MoveToUndo(m_pSurface);
    m_pSurface = nullptr;
    QnlUI().ShowProgress(0);
    return true;
}

// ---- Follow-up -----------------------------------------------------------------------------------

bool CPreplineDlg::FollowUpRequest(CQNLToolRequest& request) const
{
    if (!m_pModeRow || !m_pModeRow->hasFollowUp || !m_pDoc)
        return false;
    request = CQNLToolRequest{m_pModeRow->followUp, "", m_nMode, {}};
    switch (m_pModeRow->followUp) {
    case EQnlTool::kRetentionArea: request.command = "Retention Area"; break;
    case EQnlTool::kUpperBase: request.command = "Upper Base"; break;
    case EQnlTool::kOcclusalRest: request.command = "Occlusal Rest"; break;
    case EQnlTool::kRetentionOffset: request.command = "Retention Offset"; break;
    case EQnlTool::kTelCrownWizard: request.command = "Telescopic Crown"; break;
    case EQnlTool::kRetentionBeadsDlg: request.command = "Retention Beads"; break;
    default: break;
    }
    // The surface (the element the retention beads work on) and the line just stored: the
    // dialog takes this line, not an older one of the same name.
    request.objects = {m_pSurface, m_pStoredLine};
    return true;
}
