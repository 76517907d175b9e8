// The framework commands "Curvature Plot": the section curvatures of a mesh in the curvature
// display (33314, after the section parameters) and its vertex heights in the value display
// (32989), with their dispatcher rows.

#include <utility>

#include "analysis/CQNLCurvatures.h"
#include "analysis/CurvatureServices.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/measuring/CCurvaturePlotDlg.h"
#include "tools/measuring/CDisplayConfValDlg.h"
#include "tools/measuring/CSpiderCurvatureDlg.h"

namespace {

// The first selected object when it is a triangle mesh (type 2), else null.
CObjTriMesh* FirstMesh(const std::vector<CQNLObject*>& selection)
{
    if (selection.empty() || !selection.front() || selection.front()->GetType() != 2)
        return nullptr;
    return dynamic_cast<CObjTriMesh*>(selection.front());
}

} // namespace

void CQNLCurvatures::CurvaturePlotCommand(const std::vector<CQNLObject*>& selection)
{
    CObjTriMesh* mesh = FirstMesh(selection);
    if (!mesh)
        return;
    CSpiderCurvatureDlg parameters;
    parameters.m_nSections = 4;
    parameters.m_fLength = 0.8f;
    if (parameters.DoModal() != IDOK)
        return;
    QnlCurv::Status("Calculating curvature...");
    std::vector<CSliceCurvature> curvatures;
    const int rc = CalcSliceCurvatures(mesh, parameters.m_nSections, parameters.m_fLength, curvatures);
    QnlCurv::Status("Ready");
    // A failed calculation opens no display: the user is told so rather than seeing nothing.
    if (rc != 0) {
        AfxMessageBox("The section curvatures of " + mesh->GetName() + " could not be calculated", MB_OK | MB_ICONWARNING);
        return;
    }
    auto* display = new CCurvaturePlotDlg;
    display->SetObjects({mesh});
    display->SetCurvatures(curvatures);
    if (display->Create(CCurvaturePlotDlg::IDD))
        display->ShowWindow(SW_SHOW);
    else
        delete display;
}

void CQNLCurvatures::CurvaturePlotObjectCommand(const std::vector<CQNLObject*>& selection)
{
    CObjTriMesh* mesh = FirstMesh(selection);
    if (!mesh)
        return;
    QnlCurv::Status("Calculating curvature...");
    std::vector<float> values;
    const int rc = CalcHeightValues(mesh, values, 1.0f);
    QnlCurv::Status("Ready");
    if (rc != 0)
        return;
    auto* display = new CDisplayConfValDlg;
    display->SetObjects({mesh});
    display->m_strCaption = "Curvature Plot";
    display->m_bHideOthers = true;
    if (!display->SetValues(values) || !display->Create(CDisplayConfValDlg::IDD))
        delete display;
}

static void RegisterCurvatureCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33314, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLCurvatures::CurvaturePlotCommand",
                                         &CQNLCurvatures::CurvaturePlotCommand));
    rows.Register(32989, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLCurvatures::CurvaturePlotObjectCommand",
                                         &CQNLCurvatures::CurvaturePlotObjectCommand));
}

static const CQNLCommandSource kCurvatureCommandRows(RegisterCurvatureCommandRows);
