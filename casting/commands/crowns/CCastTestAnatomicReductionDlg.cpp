/*
 * Reduces the movable triangles of a crown by depths typed into the dialog. OnInitDialog cuts
 * these triangles out once; OnSelect hides the dialog and hands them to a curve dialog, which
 * reports back through OnLineDefined, where the outline becomes m_ReductionArea. OnOK chooses by
 * that mesh: with triangles in it the partial reduction runs, otherwise the full one. The outline
 * and the display mesh live in the document and are found and removed there by name.
 */
#include "casting/commands/crowns/CCastTestAnatomicReductionDlg.h"

#include <memory>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/crowns/CCastTelCrown.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

const char kAreaLine[] = "TelCrownRedArea";
const char kAreaShown[] = "DrawRedArea";
const char kNoNumber[] = "Every depth must be a number.";

struct InitialText {
    int id;
    const char* text;
};
// The partial depth starts at the same -1 that CCastTelCrown::AnatomicReduction passes to
// PartialReduction.
constexpr InitialText kInitialTexts[] = {{IDC_REDUCTION_PARTIAL_DEPTH, "-1"}, {IDC_REDUCTION_OCCLUSAL, "0.3"},
                                         {IDC_REDUCTION_LABIAL, "0.2"},       {IDC_REDUCTION_LINGUAL, "0.2"},
                                         {IDC_REDUCTION_MESIAL, "0.2"},       {IDC_REDUCTION_DISTAL, "0.2"}};

} // namespace

CCastTestAnatomicReductionDlg::CCastTestAnatomicReductionDlg() : CInteractionDlg(596)
{
    OnClicked(IDC_REDUCTION_SELECT, [this] { OnSelect(); });
}

CCastTestAnatomicReductionDlg::~CCastTestAnatomicReductionDlg() = default;

// One movable vertex is enough to keep a triangle: labels 1, 1, 2 stay and 1, 1, 1 go, so the part
// reaches one row of triangles into the fixed border. The kept pointers lead into
// source.m_Triangles, which must not be resized before the extraction; labels has one entry per
// vertex of source, in its order.
void CCastTestAnatomicReductionDlg::BuildMovablePart(const CObjTriMesh& crown, CObjTriMesh* movable)
{
    movable->Clear();
    std::vector<CQNLMeshTri*> kept;
    CObjTriMesh source(crown);
    for (CQNLMeshTri& t : source.m_Triangles) {
        bool movableVertex = false;
        for (int v : t.v)
            movableVertex = movableVertex || source.m_Points[static_cast<size_t>(v)].state >= 2;
        if (movableVertex)
            kept.push_back(&t);
    }
    std::vector<int> labels;
    labels.reserve(source.m_Points.size());
    for (const CQNLPt& p : source.m_Points)
        labels.push_back(p.state);
    source.ExtractTrianglesWithValues(kept, movable, labels);
    movable->CalcNormals();
    movable->CalcBoundingBox();
}

bool CCastTestAnatomicReductionDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    for (const InitialText& t : kInitialTexts)
        SetDlgItemText(t.id, t.text);
    if (m_pDoc)
        if (auto* crown = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("Anatomic Crown")))
            BuildMovablePart(*crown, &m_MovablePart);
    return true;
}

void CCastTestAnatomicReductionDlg::DeleteNamed(const char* name)
{
    if (!m_pDoc)
        return;
    if (CQNLObject* o = m_pDoc->m_Objects.FindByName(name, 1))
        m_pDoc->m_Objects.DeleteById(o->GetId());
}

void CCastTestAnatomicReductionDlg::OnSelect()
{
    DeleteNamed(kAreaLine);
    // The area shown so far goes; the area itself stays in effect until a new one is made.
    DeleteNamed(kAreaShown);
    ShowWindow(SW_HIDE);
    m_pCurveDialog = QnlOpenCurveDefinition(11, &m_MovablePart, this);
    // If the curve dialog did not open, OnLineDefined will not come to show this window again.
    if (!m_pCurveDialog)
        ShowWindow(SW_SHOW);
}

void CCastTestAnatomicReductionDlg::OnLineDefined(int mode, bool accepted)
{
    m_pCurveDialog = nullptr;
    RegisterAgain();
    if (accepted && m_pDoc) {
        auto* line = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName(kAreaLine));
        // Built in a local mesh first, so that a failed outline leaves the earlier m_ReductionArea
        // as it was.
        CObjTriMesh area;
        auto shown = std::make_unique<CObjTriMesh>();
        if (!line || CCastTelCrown().DefineReductionArea(&m_MovablePart, line, &area, shown.get()) != 0) {
            AfxMessageBox(QnlLoadString(347), MB_OK);
            DeleteNamed(kAreaLine);
        } else {
            m_ReductionArea = area;
            CObjTriMesh* added = shown.release();
            added->SetDisplayMode(CQNLObject::kGouraud);
            // Pale blue with red in the low byte: red 192, green 192, blue 255.
            added->SetColor(0xFFC0C0);
            m_pDoc->AddObject(nullptr, added, 0);
            added->SetName(kAreaShown);
        }
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    PlaceBesideView();
    ShowWindow(SW_SHOW);
}

void CCastTestAnatomicReductionDlg::OnOK()
{
    if (!m_pDoc)
        return;
    const bool partial = m_ReductionArea.GetNumTriangles() > 0;
    float depth[5] = {0, 0, 0, 0, 0};
    const int complete[5] = {IDC_REDUCTION_OCCLUSAL, IDC_REDUCTION_LABIAL, IDC_REDUCTION_LINGUAL,
                             IDC_REDUCTION_MESIAL, IDC_REDUCTION_DISTAL};
    // In the full case the read stands before "&& numbers", so all five fields are read even after
    // one has failed.
    bool numbers = true;
    if (partial)
        numbers = GetDlgItemFloat(IDC_REDUCTION_PARTIAL_DEPTH, depth[0]);
    else
        for (int i = 0; i < 5; ++i)
            numbers = GetDlgItemFloat(complete[i], depth[i]) && numbers;
    if (!numbers) {
        AfxMessageBox(kNoNumber, MB_OK);
        return;
    }
    auto* crown = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("Anatomic Crown"));
    auto result = std::make_unique<CObjTriMesh>();
    int code = -1;
    {
        // The block ends the wait cursor before a message box can appear.
        CQNLWaitCursor wait;
        if (m_pApp)
            m_pApp->SetStatusText(QnlLoadString(204), 0);
        if (m_pView)
            m_pView->SetCursorKind(2);
        CCastTelCrown telCrown;
        telCrown.m_pDoc = m_pDoc;
        // FullReduction takes the depths in another order than the fields are read: occlusal,
        // lingual, mesial, distal and labial last. A labial depth of 0.5 is read into depth[1] and
        // passed as the final argument.
        if (crown && partial)
            code = telCrown.PartialReduction(&m_MovablePart, result.get(), &m_ReductionArea, depth[0]);
        else if (crown)
            code = telCrown.FullReduction(&m_MovablePart, result.get(), depth[0], depth[2], depth[3], depth[4], depth[1]);
        if (m_pApp)
            m_pApp->SetStatusText(QnlLoadString(201), 0);
        if (m_pView)
            m_pView->SetCursorKind(0);
    }
    if (code != 0) {
        AfxMessageBox(QnlLoadString(347), MB_OK);
        return;
    }
    // Begun after the reduction has succeeded, so a failure leaves no empty undo step.
    m_pDoc->m_Undo.Begin("Anatomic Reduction");
    CObjTriMesh* reduced = result.release();
    m_pDoc->AddObject(crown, reduced, 1);
    reduced->SetGroupName("Reduced");
    auto* before = new CObjTriMesh(m_MovablePart);
    // The reduced mesh is added first, while the crown is still in the document; this call then
    // puts the unreduced movable part in the crown's place.
    m_pDoc->AddObject(crown, before, 0);
    before->SetDisplayMode(CQNLObject::kTransparent);
    DestroyWindow();
}

void CCastTestAnatomicReductionDlg::PostNcDestroy()
{
    // Runs after OK and after a cancel alike, so neither helper object outlives the dialog.
    DeleteNamed(kAreaLine);
    DeleteNamed(kAreaShown);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
