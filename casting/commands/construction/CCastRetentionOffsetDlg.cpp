/*
 * Turns a typed offset into a spacer body inside the "RetentionBorder" line and hands over to the
 * next dialog. OnInitDialog finds model and border, OnOK builds the body and adds it to the
 * document, and PostNcDestroy cleans up for OK and Cancel alike. m_bDone carries the outcome from
 * OnOK to PostNcDestroy, which opens dialog 506 when it is set.
 */
#include "casting/commands/construction/CCastRetentionOffsetDlg.h"

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/construction/AreaElementTexts.h"
#include "casting/commands/common/CastProcessingScope.h"
#include "casting/commands/common/CCastConstructionDlg.h"
#include "casting/commands/construction/CCastRetentionAreaLJDlg.h"
#include "casting/construction/CCastRetentionArea.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {
const char kBorder[] = "RetentionBorder";
} // namespace

CCastRetentionOffsetDlg::CCastRetentionOffsetDlg() : CInteractionDlg(505)
{
    m_nInteractionKind = -1;
}

CCastRetentionOffsetDlg::~CCastRetentionOffsetDlg() = default;

bool CCastRetentionOffsetDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    const bool stored = m_pApp && m_pApp->m_nStoreDimensions == 1;
    SetDlgItemFloat(IDC_RETOFFSET_OFFSET, stored ? m_pApp->m_fDefUKRetAreaOffset : 0.5f);
    const std::vector<CQNLObject*>& objects = GetObjects();
    // An empty selection or a first object that is not a mesh falls through to the document's
    // model; m_pModel may still end up null, which OnOK checks.
    m_pModel = objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(objects.front());
    if (!m_pModel && m_pDoc)
        m_pModel = dynamic_cast<CObjTriMesh*>(m_pDoc->FindModelObject(true));
    if (m_pDoc)
        m_pBorder = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName(kBorder, 0));
    return true;
}

void CCastRetentionOffsetDlg::OnOK()
{
    float offset = 0;
    // Written as a negated comparison so that NaN is refused along with zero and negative offsets.
    if (!GetDlgItemFloat(IDC_RETOFFSET_OFFSET, offset) || !(offset > 0.0f)) {
        AfxMessageBox(CastAreaTexts::kPositiveValue, MB_OK);
        return;
    }
    auto* body = new CObjTriMesh;
    // Stays -1 when model or border is absent, so that case takes the same failure path as a
    // failed build.
    int result = -1;
    if (m_pModel && m_pBorder) {
        const CCastProcessingScope processing(m_pView, m_pApp);
        result = CCastRetentionArea().CreateRetentionOffset(m_pModel, m_pBorder, offset, body);
    }
    // A failed body leaves the dialog open with its border, and adds nothing.
    if (result < 0 || !m_pDoc) {
        delete body;
        AfxMessageBox(CastConstructionTexts::kFinalizingFailed, MB_OK);
        return;
    }
    if (m_pApp)
        m_pApp->m_fDefUKRetAreaOffset = offset;
    m_pDoc->m_Undo.Begin(CastAreaTexts::kRetentionArea);
    m_pDoc->AddObject(nullptr, body, 0);
    body->SetName("RetentionOffsetIP");
    body->SetGroupName("Calculated");
    m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned>(body->GetId()));
    body->SetColor(kOffsetColour);
    m_bDone = true;
    DestroyWindow();
}

void CCastRetentionOffsetDlg::OnCancel()
{
    if (m_pDoc)
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
    DestroyWindow();
}

void CCastRetentionOffsetDlg::PostNcDestroy()
{
    if (m_pDoc) {
        // Looked up again by name, so the deletion does not depend on the pointer stored at start.
        if (CQNLObject* border = m_pDoc->m_Objects.FindByName(kBorder, 0))
            m_pDoc->m_Objects.DeleteById(border->GetId());
        m_pDoc->UpdateAllViews(1);
    }
    m_pBorder = nullptr;
    if (m_pView)
        m_pView->EndInteractionState(true);
    EndInteraction();
    if (m_bDone) {
        auto* next = new CCastRetentionAreaLJDlg;
        // m_pModel is not null here, because m_bDone is set after a build that required it.
        next->SetObjects({m_pModel});
        if (next->Create(506))
            next->ShowWindow(SW_SHOW);
        else
            delete next;
    }
    CInteractionDlg::PostNcDestroy();
}
