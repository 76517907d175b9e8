// The in-ear scan commands: "Preprocess" (33402), "Align" (33403), "Align Meta" (33421) and
// "Best-Fit Matching" (33428); and their dispatcher rows. None has a menu entry.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "core/math/CQNLQTrafo.h"
#include "core/services/CQNLCamera.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "registration/inear/CQNLInEarAlign.h"
#include "registration/inear/CQNLInEarFunc.h"

namespace {
constexpr int kGouraud = 12;
constexpr int kRayCount = 500;
} // namespace

void CQNLInEarFunc::Preprocess(const std::vector<CQNLObject*>& selection)
{
    const int keep = CQNLToolboxCommand::AskKeepOldData("Preprocess InEar");
    if (!m_pDoc || keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Preprocess InEar", "Preprocessing...");
    for (CObjPtCloud* scan : toolbox::SelectedOfKind<CObjPtCloud>(selection)) {
        auto* mesh = new CObjTriMesh;
        if (PreprocessScan(scan, mesh) != 0) {
            // The scan stays as it is: the user learns why nothing came of it.
            const std::string why = StrFormat("Error preprocessing %s", scan->GetName().c_str());
            m_pMonitor->Log(why + "\n");
            CQNLToolboxCommand::Fail(mesh, why);
        } else {
            // Adding takes over the scan's attributes: the turned viewing direction comes back.
            float direction[3];
            mesh->GetReferencePoint(direction);
            command.AddResult(scan, mesh, keep, "Preprocessed", false);
            mesh->SetDisplayMode(kGouraud);
            mesh->SetReferencePoint(direction);
        }
        QnlProgress().SetProgress(0);
    }
}

void CQNLInEarAlign::Align(CObjTriMesh* scan, const std::vector<CQNLObject*>& references)
{
    if (!m_pDoc || !scan)
        return;
    float direction[3] = {0, 0, 1};
    if (const CQNLCamera* camera = QnlViewCamera(m_pView))
        camera->GetViewDirection(direction);
    CQNLToolboxCommand command(*m_pDoc, "Align InEar-Scan", "Aligning...");
    auto* aligned = new CObjTriMesh;
    if (AlignScan(scan, toolbox::SelectedOfKind<CObjTriMesh>(references), kRayCount, direction, aligned, false) != 0) {
        CQNLToolboxCommand::Fail(aligned, StrFormat("Error aligning %s", scan->GetName().c_str()));
        return;
    }
    // The best placement is where the scan lies (the fit's rounding aside, a move of a few
    // nanometres): it is told, and no undo step holds a copy.
    command.AddChangedResult(scan, aligned, 0, "Aligned", true, CQNLToolboxCommand::AlreadyAligned(*scan));
}

void CQNLInEarAlign::AlignMeta(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> scans = toolbox::SelectedOfKind<CObjTriMesh>(selection);
    if (!m_pDoc || scans.empty())
        return;
    // The first scan is the reference: a single scan has nothing to align onto it.
    if (scans.size() < 2) {
        CQNLToolboxCommand::Refuse(StrFormat("Nothing to align: %s is the reference, select further scans to "
                                             "align onto it",
                                             scans.front()->GetName().c_str()));
        return;
    }
    CQNLToolboxCommand command(*m_pDoc, "Meta-Align InEar-Scans", "Aligning...");
    command.BeginStep();
    // Each scan onto the last one aligned (its copy keeps the points, the placement says how
    // far it moves); a scan that fails is passed over and stays in the document.
    std::vector<CObjTriMesh*> references = {scans.front()};
    std::vector<CObjTriMesh*> copies, aligned;
    for (size_t i = 1; i < scans.size(); ++i) {
        float direction[3];
        scans[i]->GetReferencePoint(direction);
        auto* copy = new CObjTriMesh;
        if (AlignScan(scans[i], references, kRayCount, direction, copy, true) != 0) {
            m_pMonitor->LogFormat("Error aligning %s\n", scans[i]->GetName().c_str());
            delete copy;
            continue;
        }
        copy->SetName(scans[i]->GetName());
        copy->SetColor(scans[i]->GetColor());
        copy->SetColorIndex(scans[i]->GetColorIndex());
        copy->SetDisplayMode(scans[i]->GetDisplayMode());
        copies.push_back(copy);
        aligned.push_back(scans[i]);
        references = {copy};
    }
    // The chain of placements: each copy moves by its own and all earlier translations.
    CQNLQTrafo chain;
    for (CObjTriMesh* copy : copies) {
        float R[9], t[3];
        copy->GetRotation(R);
        copy->GetTranslation(t);
        // The placement's rotation column by column, as the transformation takes it.
        const double columns[9] = {R[0], R[3], R[6], R[1], R[4], R[7], R[2], R[5], R[8]};
        CQNLQTrafo step;
        step.SetFromMatrix(columns, t[0], t[1], t[2]);
        chain = step.Multiply(chain);
        copy->Transform(chain);
        copy->CalcBoundingBox();
    }
    for (CObjTriMesh* scan : aligned)
        command.MoveToUndo(scan);
    for (CObjTriMesh* copy : copies) {
        // Adding gives a new colour index: the scan's comes back.
        const int colourIndex = copy->GetColorIndex();
        m_pDoc->AddObject(nullptr, copy, 0);
        m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned int>(copy->GetId()));
        copy->SetColorIndex(colourIndex);
        copy->SetGroupName("Aligned");
    }
}

void CQNLInEarAlign::BestFitMatching(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> scans = toolbox::SelectedOfKind<CObjTriMesh>(selection);
    if (!m_pDoc || scans.empty())
        return;
    CQNLToolboxCommand command(*m_pDoc, "Matching", "Matching...");
    const int timer = m_pMonitor->StartTimer();
    std::vector<CObjTriMesh*> results;
    if (MatchAllScans(scans, results) == 0)
        for (size_t i = 0; i < scans.size(); ++i)
            command.AddResult(scans[i], results[i], 0, "Matched", true);
    else
        CQNLToolboxCommand::Refuse("Matching failed: the scans stay as they were");
    m_pMonitor->LogElapsed(timer, "ICP-Matching");
}

static void RegisterInEarRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    constexpr int kCloud = CQNLObject::kPtCloud;
    constexpr int kMesh = CQNLObject::kTriMesh;
    rows.Register(33402, QnlSelectionRow({kCloud}, "CQNLInEarFunc::Preprocess", &CQNLInEarFunc::Preprocess));
    rows.Register(33403, QnlOfferedOn({kMesh}, QnlStagedRow({{"Select Aligneds", {kMesh}, 0,
                                                              EQnlStageExclusion::kStage1}},
                                                            QnlRowCall("CQNLInEarAlign::Align", {kFirstOf1, kStage2},
                                                                       &CQNLInEarAlign::Align))));
    rows.Register(33421, QnlSelectionRow({kMesh}, "CQNLInEarAlign::AlignMeta", &CQNLInEarAlign::AlignMeta));
    rows.Register(33428,
                  QnlSelectionRow({kMesh}, "CQNLInEarAlign::BestFitMatching", &CQNLInEarAlign::BestFitMatching));
}

static const CQNLCommandSource kInEarRows(RegisterInEarRows);
