// Dispatcher rows of the mesh toolbox commands on curves and scans. A command with two inputs
// asks for its second selection after the first; the first is checked before that, so a
// selection the command cannot use is refused at once.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/CQNLCommandRows.h"
#include "app/CQNLDoc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/commands/ToolboxSelection.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

using namespace toolbox;

namespace {

using TwoInputCommand = void (CQNLMeshFunc::*)(const std::vector<CQNLObject*>&, const std::vector<CQNLObject*>&);

// The row of a command with two inputs: stage 1 checks the first selection and asks for the
// second (prompt, type list, selection mode; the first selection's objects are not offered);
// stage 2 runs the command on both.
CQNLCommandRow TwoInputRow(int id, std::string prompt, std::vector<int> types, int mode,
                           std::function<bool(const std::vector<CQNLObject*>&)> acceptFirst, TwoInputCommand run)
{
    return [=](CQNLDoc& doc) {
        if (doc.m_nStage == 1) {
            if (acceptFirst(doc.m_Selection1))
                doc.AskNextSelection(prompt, types, id, 2, mode, &doc.m_Selection1);
            return false;
        }
        CQNLMeshFunc func;
        func.m_pDoc = &doc;
        (func.*run)(doc.m_Selection1, doc.m_Selection2);
        return true;
    };
}

} // namespace

static void RegisterMeshCurveScanCommandRows(CQNLCommandRows& rows)
{
    const std::vector<int> polylineTypes = {CQNLObject::kPtCloud};
    const std::vector<int> meshTypes = {CQNLObject::kTriMesh};
    rows.Register(33524, TwoInputRow(33524, "Select Line", polylineTypes, 0,
                                     [](const std::vector<CQNLObject*>& s) {
                                         return !AcceptSelection<CObjTriMesh>(s, CQNLToolboxCommand::kNoMesh, kOneMesh).empty();
                                     },
                                     &CQNLMeshFunc::IntersectMeshWithLinesCommand));
    rows.Register(33033, TwoInputRow(33033, "Select Nominal Surfaces", meshTypes, 0,
                                     [](const std::vector<CQNLObject*>& s) {
                                         return !AcceptSelection<CObjPointCloud>(s, kNoScanCloud).empty();
                                     },
                                     &CQNLMeshFunc::SegmentationUsingPatchesCommand));
    rows.Register(33449, TwoInputRow(33449, "Select Mesh", meshTypes, 1,
                                     [](const std::vector<CQNLObject*>& s) {
                                         return !AcceptSelection<CObjPtCloud>(s, kNoPolyline).empty();
                                     },
                                     &CQNLMeshFunc::OffsetPolylineOnMeshCommand));
    rows.Register(33593, TwoInputRow(33593, "Select Mesh", meshTypes, 1,
                                     [](const std::vector<CQNLObject*>& s) {
                                         return !AcceptSelection<CObjPtCloud>(s, kNoPolyline, kOnePolyline).empty();
                                     },
                                     &CQNLMeshFunc::FitSplineCurveCommand));
    rows.Register(33315, [](CQNLDoc& doc) {
        CQNLMeshFunc func;
        func.m_pDoc = &doc;
        func.SampleMeshUmbrellaCommand(doc.m_Selection1);
        return true;
    });
    rows.Register(33550, [](CQNLDoc& doc) {
        CQNLMeshFunc func;
        func.m_pDoc = &doc;
        func.RepairMeshCommand(doc.m_Selection1);
        return true;
    });
}

static const CQNLCommandSource kMeshCurveScanCommandRows(RegisterMeshCurveScanCommandRows);
