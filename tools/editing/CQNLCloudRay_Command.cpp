// Shoot Cloud Ray (33522): the visible and the hidden part of clouds seen past a mesh.
#include "geometry/editfunc/CQNLCloudRay.h"

#include <memory>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLCamera.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Colours hold red in the lowest byte and green in the next: 65280 is 0x00FF00, 255 is 0x0000FF.
constexpr int kGreen = 65280;
constexpr int kRed = 255;

} // namespace

// Splits each point cloud along the current view direction into the part visible past the mesh and
// the part hidden by it, and adds both as new objects.
void CQNLCloudRay::ShootCloudRay(CObjTriMesh* mesh, const std::vector<CQNLObject*>& clouds)
{
    // A negative answer ends the command before the undo step is opened.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Shoot Cloud Ray", 0);
    if (keep < 0 || !mesh)
        return;
    // Without a camera the rays run along the z axis.
    float v[3] = {0, 0, 1};
    if (m_pCamera)
        m_pCamera->GetViewDirection(v);
    const int timer = m_pMonitor->StartTimer();
    // A copy, because moving clouds into the undo step can change the selection list the caller
    // passed in.
    const std::vector<CQNLObject*> list = clouds;
    {
        // The inner block ends the command object's lifetime before the elapsed time is logged.
        CQNLToolboxCommand command(*m_pDoc, "Separate visible and invisible cloud", "Separating clouds...");
        for (size_t i = 0; i < list.size(); ++i) {
            auto* cloud = dynamic_cast<CObjPtCloud*>(list[i]);
            if (!cloud)
                continue;
            auto visible = std::make_unique<CObjPtCloud>();
            auto hidden = std::make_unique<CObjPtCloud>();
            if (!SeparateByRays(cloud, visible.get(), hidden.get(), mesh, v))
                continue;
            // An empty part is freed by its unique_ptr; otherwise release() hands the object over
            // to the command. The keep argument is 1 here, so the source stays in place until both
            // parts have been added.
            auto add = [&](std::unique_ptr<CObjPtCloud>& part, const char* name, int colour) {
                if (part->m_Points.empty())
                    return;
                CObjPtCloud* result = part.release();
                command.AddResult(cloud, result, 1, "generated", true);
                // The number is the position in the selection, counting skipped entries: with a
                // cloud, a mesh and a cloud selected, the names end in 0 and 2.
                result->SetName(StrFormat(name, static_cast<int>(i)));
                result->SetColor(colour);
            };
            add(visible, "Visible Cloud %d", kGreen);
            add(hidden, "Invisible Cloud %d", kRed);
            if (!keep)
                command.MoveToUndo(cloud);
        }
    }
    m_pMonitor->LogElapsed(timer, "clouds separated");
}

static void RegisterCloudRayRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    rows.Register(33522, QnlStagedRow({{"Select Cloud", {CQNLObject::kPtCloud}, 0, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CQNLCloudRay::ShootCloudRay", {kFirstOf1, kStage2},
                                                 &CQNLCloudRay::ShootCloudRay)));
}

static const CQNLCommandSource kCloudRayRows(RegisterCloudRayRows);
