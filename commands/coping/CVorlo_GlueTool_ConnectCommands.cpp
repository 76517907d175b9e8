// The bridge tool's commands that join elements: Intersection Curves (33505), Connect Elements
// (33470), Add Crown (33519), Build Cylinder Connector (33520), Connect Entry Curves (33521)
// Uncover PL (33605, 33607) and Local Extrusion (33531, 33535).
#include <vector>

#include "app/document/CQNLDoc.h"
#include "coping/CQNLGlueing.h"
#include "commands/coping/CVorlo_GlueCommand.h"
#include "coping/CVorlo_GlueTool.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

// Adds one closed polyline per curve in which the two meshes meet, each with the first mesh as its
// source.
void CVorlo_GlueTool::IntersectionCurves(CObjTriMesh* first, CObjTriMesh* second)
{
    if (!m_pDoc || !first || !second)
        return;
    CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kIntersectionCurves);
    // The answer can be ignored: this command has no caption, so the call shows nothing, returns
    // true and keeps the sources.
    command.AskKeepOldData();
    command.Begin();
    CQNLGlueing glueing;
    // The glueing call wants a mesh to write to; only the curves are used, and this one goes away
    // with the function.
    CObjTriMesh scratch;
    std::vector<CObjPtCloud> curves;
    if (glueing.IntersectionCurves(first, second, &scratch, curves) != 0) {
        // No result object has been created yet, so there is only a message to show.
        command.Fail(nullptr, "Intersection failed!");
    } else {
        for (size_t i = 0; i < curves.size(); ++i) {
            // Each curve is copied to the heap, because the vector and its clouds end with this
            // function while the added object has to live on.
            auto* curve = new CObjPtCloud(curves[i]);
            command.AddResult(first, curve);
            // Numbering starts at zero: two curves become "Cloud 0" and "Cloud 1".
            curve->SetName(StrFormat("Cloud %d", static_cast<int>(i)));
            curve->SetDisplayMode(CQNLObject::kPolyline);
            curve->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
        }
    }
    command.Finish();
}

void CVorlo_GlueTool::ConnectElements(CObjTriMesh* element, CObjTriMesh* connector)
{
    // Only the connector is checked here. RunOnce returns on a null document or source before the
    // work runs, which covers the element.
    if (!connector)
        return;
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kConnectElements, element, {element, connector},
                                "Connecting elements failed!", [&](CObjTriMesh* result) {
                                    return GlueConnectorToElement(element, connector, result);
                                });
}

void CVorlo_GlueTool::AddCrown(CObjTriMesh* element, CObjTriMesh* crown)
{
    if (!m_pDoc || !element || !crown)
        return;
    CVorlo_GlueCommand command(*m_pDoc, CVorlo_GlueCommand::kAddCrown);
    if (!command.AskKeepOldData())
        return;
    command.Begin();
    // UniteCrown changes the mesh it is given, so it works on a copy and the element itself stays
    // intact for the failure case and for undo.
    auto* result = new CObjTriMesh(*element);
    std::vector<CObjPtCloud> curves;
    const int united = UniteCrown(result, crown, curves);
    CQNLPtCloudFunc cloudFunc;
    // The areas of all the union's curves are added up for the log: curves of 3.0 and 4.5 give
    // 7.5. The sum has no influence on the result.
    float area = 0;
    for (CObjPtCloud& curve : curves)
        area += cloudFunc.AreaOfClosedPolyline(&curve);
    m_pMonitor->LogFormat("Area = %f mm\xC2\xB2\n", area);
    // A union that failed leaves the element's copy as it was, and one that came out empty
    // leaves nothing: neither is a result, and the inputs stay where they are.
    if (united != 0 || result->GetNumPoints() == 0) {
        command.Fail(result, "Adding crown failed!");
    } else {
        command.AddResult(element, result);
        // Both inputs are queued only after success. If the box is off, Finish moves them into the
        // undo step; if it is on, they stay beside the united mesh.
        command.RemoveSource(element);
        command.RemoveSource(crown);
    }
    command.Finish();
}

void CVorlo_GlueTool::BuildCylinderConnector(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post)
{
    // The connector is left to RunOnce, which returns on a null source; the two neighbours are
    // known only to the lambda and have to be checked here.
    if (!pre || !post)
        return;
    // The cross-section is fixed: no dialog asks for it.
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kCylinderConnector, connector, {},
                                "Building Cylinder failed!", [&](CObjTriMesh* result) {
                                    return MakeCylinderConnector(connector, pre, post, 7.0f, result);
                                });
}

void CVorlo_GlueTool::ConnectEntryCurves(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post)
{
    if (!pre || !post)
        return;
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kEntryCurves, connector, {},
                                "Connecting Entry Curves failed!", [&](CObjTriMesh* result) {
                                    return BuildEntryCurveConnector(connector, pre, post, result);
                                });
}

void CVorlo_GlueTool::UncoverPrepLine(CObjTriMesh* element, CObjPtCloud* hidden, CObjPtCloud* neighbour)
{
    if (!hidden)
        return;
    // Start value of the dialog. Both lambdas capture it by reference and RunOnce asks before it
    // works, so UncoverLine gets the number the user entered. Capturing by value would leave it at
    // 0.5.
    float offset = 0.5f;
    const float up[3] = {0, 0, 1};
    CVorlo_GlueCommand::RunOnce(
        m_pDoc, CVorlo_GlueCommand::kUncoverPL, element, {}, "Error uncovering PL",
        [&](CObjTriMesh* result) { return UncoverLine(element, hidden, up, neighbour, offset, result); },
        [&](CVorlo_GlueCommand& command) { return command.AskValue("     Offset:", "mm          ", offset); });
    // Reached whatever RunOnce did, including Cancel, failure and ESC, so the progress display
    // does not stay at its last value.
    QnlProgress().SetProgress(0);
}

void CVorlo_GlueTool::LocalExtrusion(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post)
{
    if (!pre || !post)
        return;
    // The connector is missing from the removal list on purpose of the form: kBoth already applies
    // the box to it in AddResult. With the box off, Finish then moves pre and post, so all three
    // inputs end up in the undo step.
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kLocalExtrusion, connector, {pre, post},
                                "Building Local Extrusion failed!", [&](CObjTriMesh* result) {
                                    return RemeshLocally(connector, pre, post, result);
                                });
}

// Differs from LocalExtrusion in the work alone: the remeshing also gets a fused copy of both
// elements, while pre and post are still passed and replaced as separate objects.
void CVorlo_GlueTool::LocalExtrusionGlued(CObjTriMesh* connector, CObjTriMesh* pre, CObjTriMesh* post)
{
    if (!pre || !post)
        return;
    CVorlo_GlueCommand::RunOnce(m_pDoc, CVorlo_GlueCommand::kLocalExtrusion, connector, {pre, post},
                                "Building Local Extrusion failed!", [&](CObjTriMesh* result) {
                                    // Both elements fused first; only the largest part stays
                                    // when they crossed.
                                    CObjTriMesh united(*pre);
                                    CQNLGlueing glueing;
                                    // The fused mesh is both input and output, starting as a copy
                                    // of pre, so neither element in the document is altered.
                                    glueing.Unite(&united, post, &united);
                                    std::vector<CObjPtCloud> curves;
                                    glueing.CurvePolylines(curves);
                                    // Curves exist only where the two surfaces met. Without one
                                    // the elements are still separate parts, and keeping just the
                                    // largest would throw a whole element away.
                                    if (!curves.empty())
                                        CQNLMeshFunc().RemoveSmallParts(&united, &united, -1);
                                    // The fused mesh is local to this lambda, so the remeshing may
                                    // use it only during the call.
                                    return RemeshLocallyUnited(&united, connector, pre, post, result);
                                });
}
