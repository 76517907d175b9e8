// Dispatcher rows of the inlay preparation-line commands that are reached through the
// dispatcher only: the detection along the estimated line in its viewer mode (33132), the
// estimation (33198; 33199 in its viewer), the radial sections (33200 in the viewer, 33201
// without) and the curve-aligned sections in their viewer (33209, 33202). The viewers (window
// 349) stay open.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "prepline/CQNLPLDetectionInlay2.h"
#include "prepline/CQNLPLDetectionInlay3.h"
#include "tools/prepline/CPLEstInlayDebugDlg.h"
#include "tools/prepline/CPLInlayDebugDlg.h"

namespace {

// The inlay viewer on copies of what a detection hands over; it stays open.
void OpenInlayViewer(const CObjPtCloud& model, const std::vector<CQNLPLInlaySlice>& slices, const CObjPtCloud& line,
                     int kind, const std::vector<CQNLPLInlaySlice>* planes)
{
    auto* dlg = new CPLInlayDebugDlg;
    dlg->SetData(model, slices, line, kind, planes);
    if (dlg->Create(CPLInlayDebugDlg::IDD))
        dlg->ShowWindow(SW_SHOW);
    else
        delete dlg;
}

// The estimation viewer on copies of the turned model, the slices and the estimated line.
void OpenEstimationViewer(const CObjPtCloud& model, const std::vector<CQNLPLInlaySlice>& slices,
                          const CObjPtCloud& line)
{
    auto* dlg = new CPLEstInlayDebugDlg;
    dlg->SetSlices(model, slices, line);
    if (dlg->Create(CPLEstInlayDebugDlg::IDD))
        dlg->ShowWindow(SW_SHOW);
    else
        delete dlg;
}

// A row that runs a detection command on the chosen objects.
CQNLCommandRowData DetectionRow(const char* name, const std::vector<int>& types,
                                    void (*run)(const std::vector<CQNLObject*>&))
{
    using enum EQnlRowArg;
    return QnlOfferedOn(types, QnlDirectRow({name,
                                             {kStage1},
                                             [run](CQNLDoc&, const CQNLRowArgs& args) { run(args.Objects(0)); }}));
}

} // namespace

static void RegisterInlayPreplineRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    const std::vector<int> cavities = {CQNLObject::kTriMesh, CQNLObject::kPtCloud};
    // Detect Prepline along the estimated line: each cavity's detection ends in the viewer
    // (data kind 0) with its slices and the tracked line.
    rows.Register(33132, DetectionRow("CQNLPLDetectionInlay::DetectPLCommand{mode 1}", cavities,
                                          [](const std::vector<CQNLObject*>& objects) {
                                              CQNLPLDetectionInlay detection;
                                              detection.m_OpenDebugViewer = [](const CObjPtCloud& model,
                                                                               const std::vector<CQNLPLInlaySlice>& slices,
                                                                               const CObjPtCloud& line) {
                                                  OpenInlayViewer(model, slices, line, 0, nullptr);
                                              };
                                              detection.DetectPLCommand(objects, 1);
                                          }));
    // Radial sections: each cavity's radial slices (data kind 1) in the viewer, or (33201) only
    // the analysis with its failures told.
    rows.Register(33200, DetectionRow("CQNLPLDetectionInlay2::DetectPLCommand{mode 1}", cavities,
                                      [](const std::vector<CQNLObject*>& objects) {
                                          CQNLPLDetectionInlay2 detection;
                                          detection.m_OpenDebugViewer = [](const CObjPtCloud& model,
                                                                           const std::vector<CQNLPLInlaySlice>& slices,
                                                                           const CObjPtCloud& line) {
                                              OpenInlayViewer(model, slices, line, 1, nullptr);
                                          };
                                          detection.DetectPLCommand(objects, 1);
                                      }));
    rows.Register(33201, DetectionRow("CQNLPLDetectionInlay2::DetectPLCommand{mode 0}", cavities,
                                      [](const std::vector<CQNLObject*>& objects) {
                                          CQNLPLDetectionInlay2().DetectPLCommand(objects, 0);
                                      }));
    // Calculate Estimation: the estimated line of each cloud, or (33199) its viewer.
    rows.Register(33198, DetectionRow("CQNLPLDetectionInlay::EstimationCommand{mode 0}", {CQNLObject::kPtCloud},
                                          [](const std::vector<CQNLObject*>& objects) {
                                              CQNLPLDetectionInlay().EstimationCommand(objects, 0);
                                          }));
    rows.Register(33199, DetectionRow("CQNLPLDetectionInlay::EstimationCommand{mode 1}", {CQNLObject::kPtCloud},
                                          [](const std::vector<CQNLObject*>& objects) {
                                              CQNLPLDetectionInlay detection;
                                              detection.m_OpenEstimationViewer = OpenEstimationViewer;
                                              detection.EstimationCommand(objects, 1);
                                          }));
    // Curve-aligned sections: each cavity's detection ends in the viewer (data kind 2) with its
    // sections, level slices and the tracked line; nothing is added to the document.
    for (int id : {33209, 33202})
        rows.Register(id, QnlOfferedOn(cavities,
                                       QnlDirectRow({"CQNLPLDetectionInlay3::DetectPLCommand{mode 1}",
                                                   {kStage1},
                                                   [](CQNLDoc&, const CQNLRowArgs& args) {
                                                       CQNLPLDetectionInlay3 detection;
                                                       detection.m_OpenDebugViewer =
                                                           [](const CObjPtCloud& model,
                                                              const std::vector<CQNLPLInlaySlice>& slices,
                                                              const CObjPtCloud& line,
                                                              const std::vector<CQNLPLInlaySlice>* levels) {
                                                               OpenInlayViewer(model, slices, line, 2, levels);
                                                           };
                                                       detection.DetectPLCommand(args.Objects(0), 1);
                                                   }})));
}

static const CQNLCommandSource kInlayPreplineRows(RegisterInlayPreplineRows);
