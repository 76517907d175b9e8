// The dispatcher rows of free-form modelling: 2D and 3D Modelling run on the first chosen mesh.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "objects/CObjTriMesh.h"
#include "tools/modelling/C3DModelParamsDlg.h"

namespace {

// Builds the row operation for one modelling mode. The lambda captures mode by value, so it can
// run long after this function has returned.
CQNLRowOperation StartModellingCall(const char* name, int mode)
{
    return {name, {EQnlRowArg::kFirstOf1}, [mode](CQNLDoc& doc, const CQNLRowArgs& args) {
                // The cast yields null for an object that is not a CObjTriMesh, and that null is
                // passed on.
                QnlStartModelling(doc, dynamic_cast<CObjTriMesh*>(args.Object(0)), mode);
            }};
}

void RegisterModellingRows(CQNLCommandRows& rows)
{
    const std::vector<int> meshes = {2};
    rows.Register(33118, QnlOfferedOn(meshes, QnlDirectRow(StartModellingCall("CQNL2DModelling::StartModelling",
                                                                               C3DModelParamsDlg::k2D))));
    rows.Register(33119, QnlOfferedOn(meshes, QnlDirectRow(StartModellingCall("CQNL3DModelling::StartModelling",
                                                                               C3DModelParamsDlg::k3D))));
}

} // namespace

// Constructing this static object hands over the registration function during static
// initialisation; nothing else here refers to it.
static const CQNLCommandSource kModellingRows(RegisterModellingRows);
