// Dispatcher rows of the inspection tools: Compare (32919) asks for the nominal surfaces and
// the checking distance and opens the comparison with nominal; Inspection (33217) opens the
// inspection workflow and Single Pick (33066) the single-pick pre-registration on the measured
// and the nominal selection.
#include <memory>

#include "analysis/inspection/CQNLNominalDistances.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/inspection/CCompareNewDlg.h"
#include "tools/inspection/CCompareSRadDlg.h"
#include "tools/inspection/CInspectionMetaDlg.h"
#include "tools/inspection/CRegSinglePickDlg.h"
#include "tools/inspection/InspectionTools.h"

CCompareNewDlg* QnlOpenComparison(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                                  float maxDistance)
{
    // The distances first: objects that have no common area with the nominal ones (no point
    // within the checking distance) are refused with a message, and nothing is opened or hidden.
    auto distances = std::make_unique<CQNLNominalDistances>(maxDistance);
    distances->Calculate(nominal, measured);
    if (distances->Stats().count == 0) {
        AfxMessageBox(QnlNoCommonAreaText(maxDistance), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    auto* compare = new CCompareNewDlg;
    compare->m_fMaxDistance = maxDistance;
    compare->SetDistances(std::move(distances));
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

void OpenInspection(CQNLDoc&, const CQNLRowArgs& args)
{
    auto* inspection = new CInspectionMetaDlg;
    if (!inspection->Create(CInspectionMetaDlg::IDD)) {
        delete inspection;
        return;
    }
    inspection->m_MeasuredObjects = args.Objects(0);
    inspection->m_NominalObjects = args.Objects(1);
    inspection->ShowWindow(1);
}

void OpenSinglePick(CQNLDoc&, const CQNLRowArgs& args)
{
    auto* pick = new CRegSinglePickDlg;
    pick->SetObjects(args.Objects(0));
    if (!pick->Create(357)) {
        delete pick;
        return;
    }
    pick->m_MeasuredObjects = args.Objects(0);
    pick->m_NominalObjects = args.Objects(1);
}

// Both ask for the nominal objects among the meshes, indexed point clouds and point lists that
// are not measured.
CQNLStageRequest NominalObjects(const char* prompt)
{
    return {prompt, {CQNLObject::kTriMesh, CQNLObject::kPointCloud, CQNLObject::kPtCloud}, 0, EQnlStageExclusion::kStage1};
}

} // namespace

std::string QnlNoCommonAreaText(float maxDistance)
{
    return StrFormat("The measured objects have no common area with the nominal objects: no point lies within "
                     "%.4f mm of them. Nothing is compared.",
                     maxDistance);
}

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
    const std::vector<EQnlRowArg> both = {EQnlRowArg::kStage1, EQnlRowArg::kStage2};
    rows.Register(33217, QnlStagedRow({NominalObjects("Select Nominal Objects")}, {"CInspectionMetaDlg", both, OpenInspection},
                                      EQnlRowEnding::kNoUpdate));
    rows.Register(33066, QnlStagedRow({NominalObjects("Select Nominals")}, {"CRegSinglePickDlg", both, OpenSinglePick},
                                      EQnlRowEnding::kNoUpdate));
}

static const CQNLCommandSource kInspectionRows(RegisterInspectionRows);
