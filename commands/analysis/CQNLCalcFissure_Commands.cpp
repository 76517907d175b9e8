// The framework commands "Calc Fissures" (33226: every fissure of every selected object) and
// "Calc Fissure" (33220: the axis, the equator and the fissures above the equator in one cloud).

#include <vector>

#include "analysis/tooth/CQNLCalcEquator.h"
#include "analysis/tooth/CQNLCalcFissure.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/analysis/StumpAxisLine.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

constexpr int kFissureColour = 0xFF2020;

// Gives the results of both commands the same look. The 3-D flag is OR-ed in so that the cloud's
// other display flags stay as they are.
void ShowAsFissure(CObjPtCloud* fissure)
{
    fissure->SetColor(kFissureColour);
    fissure->SetPointSize(4.0f);
    fissure->m_DisplayFlags |= CObjPtCloud::kFlag3D;
}

} // namespace

// Adds each fissure as a cloud of its own, with no equator and no filter, unlike
// CalcFissureCommand. A calculation that succeeds with an empty list adds nothing and reports
// nothing.
void CQNLCalcFissure::CalcFissuresCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Calc Fissures", "Calculating fissures...");
    for (CQNLObject* object : objects) {
        std::vector<CObjPtCloud*> fissures;
        int result = -1;
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object))
            result = CalcMeshFissures(mesh, fissures);
        else if (auto* cloud = dynamic_cast<CObjPtCloud*>(object))
            result = CalcCloudFissures(cloud, fissures);
        if (result != 0) {
            // A failed calculation may already have put clouds in the list. They have not been
            // handed to the command, so they are freed here.
            for (CObjPtCloud* f : fissures)
                delete f;
            CQNLToolboxCommand::Fail(nullptr, StrFormat("Could not find fissures in object %s", object->GetName().c_str()));
            continue;
        }
        for (size_t j = 0; j < fissures.size(); ++j) {
            // Group names count from 1 and colour indices from 0: the first cloud is "Fissure 1"
            // with index 0.
            command.AddResult(object, fissures[j], 1, StrFormat("Fissure %d", static_cast<int>(j) + 1), false);
            ShowAsFissure(fissures[j]);
            fissures[j]->SetColorIndex(static_cast<int>(j));
        }
    }
}

// Works in stages, each run only if the one before returned 0: the equator with its axis, then the
// fissures, then the filter that merges them. Results are added only after all stages, so an
// object gets axis, equator and fissure together or none of them.
void CQNLCalcFissure::CalcFissureCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Calc Fissure", "Calculating fissure...");
    for (CQNLObject* object : objects) {
        auto* equator = new CObjPtCloud;
        auto* merged = new CObjPtCloud;
        float point[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
        std::vector<CObjPtCloud*> fissures;
        CQNLCalcEquator calc;
        int result = -1;
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object)) {
            result = calc.CalcEquatorOfMesh(mesh, equator, point, direction, 0);
            if (result == 0)
                result = CalcMeshFissures(mesh, fissures);
        } else if (auto* cloud = dynamic_cast<CObjPtCloud*>(object)) {
            result = calc.CalcEquatorOfCloud(cloud, equator, point, direction, 0);
            if (result == 0)
                result = CalcCloudFissures(cloud, fissures);
        }
        // Needs both the separate fissures and the equator, so it must run before either is
        // deleted.
        if (result == 0)
            FilterAndMergeFissures(fissures, equator, merged);
        // The separate fissures are only input to the merge. This loop runs after success and
        // failure alike, so a partly filled list is freed too.
        for (CObjPtCloud* f : fissures)
            delete f;
        // Nothing left after the filter is no fissure either.
        if (result != 0 || merged->GetNumPoints() == 0) {
            // Fail is given only the merged cloud, so the equator has to be deleted separately.
            // This also covers the case where the equator was found but no fissure points
            // remained.
            delete equator;
            CQNLToolboxCommand::Fail(merged, StrFormat("Could not find fissure in object %s", object->GetName().c_str()));
            continue;
        }
        AddStumpAxisLine(command, object, NewStumpAxisLine(point, direction));
        AddEquatorLine(command, object, equator);
        command.AddResult(object, merged, 1, "Fissure", false);
        ShowAsFissure(merged);
    }
}

static void RegisterCalcFissureCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33220, QnlSelectionRow({CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                                         "CQNLCalcFissure::CalcFissureCommand", &CQNLCalcFissure::CalcFissureCommand));
    rows.Register(33226, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLCalcFissure::CalcFissuresCommand",
                                         &CQNLCalcFissure::CalcFissuresCommand));
}

static const CQNLCommandSource kCalcFissureCommandRows(RegisterCalcFissureCommandRows);
