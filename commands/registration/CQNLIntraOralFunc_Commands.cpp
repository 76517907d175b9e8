// "Store Feature Points" (33287) and "Calculate Feature Points" (33295): the dispatcher's
// intraoral feature commands and their rows.
#include <memory>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlWriteFileAtomically.h"
#include "platform/StrFormat.h"
#include "registration/CIOMeshFeatures.h"
#include "registration/CQNLIntraOralFunc.h"

namespace {

// The feature points of one kind (state 1 convex, 0 concave) as plain positions.
CObjPtCloud* FeaturesOfKind(const CObjPtCloud& features, int kind)
{
    // The caller owns the returned cloud, which is empty when no feature has this state.
    auto* cloud = new CObjPtCloud;
    for (const CQNLPt& f : features.m_Points)
        if (f.state == kind) {
            // Copies the coordinates alone into a fresh point, so the state mark and other fields
            // of the feature stay out of the display cloud.
            CQNLPt p;
            p.x = f.x, p.y = f.y, p.z = f.z;
            cloud->AddPoint(p);
        }
    return cloud;
}

} // namespace

// Writes one file from exactly one feature cloud and at least one mesh. The selection is checked
// as a whole before anything is written, and each outcome ends in a message.
void CQNLIntraOralFunc::StoreFeaturePoints(const std::vector<CQNLObject*>& clouds,
                                           const std::vector<CQNLObject*>& meshes)
{
    CQNLWaitCursor wait;
    std::vector<CObjTriMesh*> targets;
    for (CQNLObject* object : meshes)
        if (object && object->GetType() == CQNLObject::kTriMesh)
            targets.push_back(static_cast<CObjTriMesh*>(object));
    // The size is tested before front() is called, which needs a non-empty list. Comparing the two
    // counts rejects a mixed selection instead of skipping the odd object: two meshes and a cloud
    // give 2 targets against 3 entries.
    if (clouds.size() != 1 || !clouds.front() || clouds.front()->GetType() != CQNLObject::kPtCloud ||
        targets.empty() || targets.size() != meshes.size()) {
        AfxMessageBox("Please select one feature point cloud and one or more meshes!", MB_OK | MB_ICONWARNING);
        return;
    }
    // The cast relies on the type check above. All records are built in memory first, so the file
    // is written in one go.
    const std::string bytes = FeaturePointRecords(*static_cast<CObjPtCloud*>(clouds.front()), targets);
    const std::filesystem::path file = FeaturePointFile();
    if (!QnlWriteFileAtomically(file, bytes)) {
        AfxMessageBox("The feature points could not be written to " + file.string() + ".", MB_OK | MB_ICONWARNING);
        return;
    }
    // The file is the only result (the document stays as it is): say where it went.
    AfxMessageBox(StrFormat("The feature points of %d mesh%s were written to %s.", static_cast<int>(targets.size()),
                            targets.size() == 1 ? "" : "es", file.string().c_str()),
                  MB_OK | MB_ICONINFORMATION);
}

// Computes the features of each mesh and adds up to two clouds per mesh, one concave and one
// convex, all within one command.
void CQNLIntraOralFunc::CalcFeaturePoints(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (meshes.empty())
        return;
    // Asked once for all meshes, and only when there is at least one. A negative answer ends the
    // command before any work is done.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Calculate Feature Points", 1);
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Calculate Feature Points", "Calculating feature points...");
    CIOMeshFeatures features;
    // Five more than the default point size, so a default of 2 gives 7 and features are drawn
    // larger than ordinary points.
    const float pointSize = static_cast<float>(QnlDisplaySwitches().defaultPtSize + 5);
    // The kind is matched against the state of each feature point. Colours keep red in the lowest
    // byte, so concave points are blue and convex points red.
    const struct {
        int kind;
        const char* group;
        int colour;
    } kinds[] = {{0, "Concave Features", 0xFF0000}, {1, "Convex Features", 0x0000FF}};
    for (CObjTriMesh* mesh : meshes) {
        features.Compute(mesh, 0.3f, 1.5f, -1.5f);
        for (const auto& kind : kinds) {
            // The unique pointer frees a cloud that turns out empty. The release() below gives up
            // that ownership just before the cloud is handed to the command, so it is not deleted
            // twice.
            std::unique_ptr<CObjPtCloud> cloud(FeaturesOfKind(features.m_Features, kind.kind));
            if (cloud->GetNumPoints() == 0)
                continue;
            CObjPtCloud* added = cloud.release();
            command.AddResult(mesh, added, 1, kind.group, false);
            // Size and colour follow the add, which takes over attributes of the mesh.
            added->SetPointSize(pointSize);
            added->SetColor(kind.colour);
        }
        // Both clouds are added with 1, which leaves the mesh in place, because the second kind
        // still needs it as its source. It is moved into the undo step once, after both, if the
        // user chose not to keep it.
        if (!keep)
            command.MoveToUndo(mesh);
    }
}

namespace {

void RegisterIntraOralFeatureRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    rows.Register(33287, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlStagedRow({{"Select Meshes", {CQNLObject::kTriMesh}, 0, EQnlStageExclusion::kNone}},
                                                   {"CQNLIntraOralFunc::StoreFeaturePoints", {kStage1, kStage2},
                                                    [](CQNLDoc&, const CQNLRowArgs& args) {
                                                        // Stage 1 is the feature cloud and stage 2 the
                                                        // meshes, in the order of the method's parameters.
                                                        CQNLIntraOralFunc().StoreFeaturePoints(args.Objects(0),
                                                                                               args.Objects(1));
                                                    }})));
    rows.Register(33295, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlDirectRow({"CQNLIntraOralFunc::CalcFeaturePoints", {kStage1},
                                                    [](CQNLDoc&, const CQNLRowArgs& args) {
                                                        CQNLIntraOralFunc().CalcFeaturePoints(args.Objects(0));
                                                    }})));
}

const CQNLCommandSource kIntraOralFeatureRows(RegisterIntraOralFeatureRows);

} // namespace
