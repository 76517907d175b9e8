// Dispatcher rows of the inspection tools: Compare (32919) asks for the nominal surfaces and
// the checking distance and opens the comparison with nominal.
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/CCompareSRadDlg.h"
#include "tools/inspection/InspectionTools.h"

CCompareNewDlg* QnlOpenComparison(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                                  float maxDistance)
{
    auto* compare = new CCompareNewDlg;
    compare->m_fMaxDistance = maxDistance;
    compare->m_Nominal = nominal;
    compare->SetObjects(measured);
    if (!compare->Create(CCompareNewDlg::IDD)) {
        delete compare;
        return nullptr;
    }
    compare->ShowWindow(1);
    return compare;
}

namespace {

void RunCompare(CQNLDoc&, const CQNLRowArgs& args)
{
    CCompareSRadDlg distance;
    distance.m_fDistance = 5.0f;
    if (distance.DoModal() != IDOK)
        return;
    QnlOpenComparison(args.Objects(1), args.Objects(0), distance.m_fDistance);
}

} // namespace

static void RegisterInspectionRows(CQNLCommandRows& rows)
{
    using K = CQNLObject;
    // The measured objects: point lists, indexed point clouds and meshes, the kinds that get
    // distances.
    rows.Register(32919, QnlOfferedOn({K::kPtCloud, K::kPointCloud, K::kTriMesh},
                                      QnlStagedRow({{"Select Nominal Surfaces",
                                                     {K::kTriMesh, K::kCylinder, K::kSphere, K::kPtCloud, K::kQuadric,
                                                      K::kPlane},
                                                     0,
                                                     EQnlStageExclusion::kStage1}},
                                                   {"CCompareNewDlg", {EQnlRowArg::kStage1, EQnlRowArg::kStage2}, RunCompare},
                                                   EQnlRowEnding::kNoUpdate)));
}

static const CQNLCommandSource kInspectionRows(RegisterInspectionRows);
