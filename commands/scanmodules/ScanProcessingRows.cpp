// Dispatcher rows of the scan-processing commands. No menu sends these ids; they run when the
// frame's command route sends them with the objects of the kinds offered.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanProcessing.h"

// Ties each id to a method of CQNLScanProcessing and to the kinds of object it is offered on. The
// quoted name is plain text that the compiler does not compare with the method pointer, so a
// renamed method needs both changed.
static void RegisterScanProcessingRows(CQNLCommandRows& rows)
{
    using P = CQNLScanProcessing;
    const int cloud = CQNLObject::kPtCloud, mesh = CQNLObject::kTriMesh;
    // The one row here offered on both kinds, so MergeScans has to expect clouds and meshes in its
    // selection.
    rows.Register(33559, QnlSelectionRow({cloud, mesh}, "CQNLScanProcessing::MergeScans", &P::MergeScans));
    rows.Register(33560, QnlSelectionRow({cloud}, "CQNLScanProcessing::FilterClouds", &P::FilterClouds));
    rows.Register(33561, QnlSelectionRow({cloud}, "CQNLScanProcessing::MeshCloud", &P::MeshCloud));
    rows.Register(33562, QnlSelectionRow({mesh}, "CQNLScanProcessing::FilterMesh", &P::FilterMesh));
    rows.Register(33563, QnlSelectionRow({mesh}, "CQNLScanProcessing::FillHoles", &P::FillHoles));
    rows.Register(33564, QnlSelectionRow({mesh}, "CQNLScanProcessing::ReduceMesh", &P::ReduceMesh));
    rows.Register(33577, QnlSelectionRow({cloud}, "CQNLScanProcessing::AddScanNormals", &P::AddScanNormals));
    // Takes two picks: the clouds, then one mesh. The method receives the first pick as a list and
    // the second as a single object.
    rows.Register(33568,
                  QnlOfferedOn({cloud}, QnlStagedRow({{"Select Mesh", {mesh}, 1, EQnlStageExclusion::kStage1}},
                                                     QnlRowCall("CQNLScanProcessing::AddMeshNormals",
                                                                {EQnlRowArg::kStage1, EQnlRowArg::kFirstOf2},
                                                                &P::AddMeshNormals))));
}

// Constructed during static initialisation; without this object nothing here would pass the
// function on.
static const CQNLCommandSource kScanProcessingRows(RegisterScanProcessingRows);
