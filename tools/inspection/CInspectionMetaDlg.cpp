/*
 * Drives the inspection as a small state machine: a button starts picking, measured picks gather
 * until ENTER, and the nominal pick that evens the counts ends picking and starts the
 * registration. The two object lists are the state shared by all steps; after a successful
 * registration the measured list is switched to the newest objects of the document, so the next
 * step builds on them. The comparison is opened from the window's teardown, with copies of both
 * lists.
 */
#include "tools/inspection/CInspectionMetaDlg.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "registration/CQNLFixPtMatching.h"
#include "registration/CQNLRegiMatching.h"
#include "tools/inspection/InspectionTools.h"
#include "tools/inspection/PickNormal.h"

CInspectionMetaDlg::CInspectionMetaDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = -1;
}

void CInspectionMetaDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CInspectionMetaDlg::EnableButtons(bool enable)
{
    for (int id : {IDC_PRE_REGISTRATION, IDC_BEST_FIT, IDC_COMPARE})
        EnableDlgItem(id, enable);
}

void CInspectionMetaDlg::OnButtonClicked(int id)
{
    switch (id) {
    case IDC_PRE_REGISTRATION: OnPreRegistration(); return;
    case IDC_BEST_FIT: OnBestFitRegistration(); return;
    case IDC_COMPARE: OnCompareWithNominal(); return;
    default: CInteractionDlg::OnButtonClicked(id);
    }
}

void CInspectionMetaDlg::OnPreRegistration()
{
    // Pairs are matched by index, so leftovers of an earlier run would shift the new pairs against
    // each other.
    if (m_MeasuredPicks.GetNumPoints() > 0 || m_NominalPicks.GetNumPoints() > 0) {
        m_MeasuredPicks.Clear();
        m_NominalPicks.Clear();
        UpdateViews();
    }
    SetObjects(m_MeasuredObjects);
    m_nState = 1;
    m_nInteractionKind = 1;
    if (m_pView) {
        m_pView->SetInteractionState(2);
        m_pDrawingView = m_pView;
    }
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(137), 1);
    // With the buttons disabled, no other step can replace the measured list while picks on it are
    // being collected.
    EnableButtons(false);
}

void CInspectionMetaDlg::EndPicking(bool redraw)
{
    // State 0 makes OnPick and DrawOverlay return at once. The picks themselves stay stored,
    // because RegisterPicks reads them after this call.
    m_nState = 0;
    EnableButtons(true);
    if (m_pApp)
        m_pApp->SetStatusText("", 1);
    if (m_pView)
        m_pView->EndInteractionState(redraw);
}

void CInspectionMetaDlg::OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags)
{
    if (m_nState == 0)
        return;
    float view[3] = {0, 0, 1};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(view);
    float normal[3];
    // Without a normal the pick is dropped and not counted, so the user has to pick again.
    if (QnlEstimatePickNormal(object, hit, code, view, normal) != 0)
        return;
    CQNLPt pick;
    pick.x = hit[0], pick.y = hit[1], pick.z = hit[2];
    pick.nx = normal[0], pick.ny = normal[1], pick.nz = normal[2];
    pick.colour = 0xC0C0C0;
    pick.state = 0;
    (m_nState == 1 ? m_MeasuredPicks : m_NominalPicks).AddPoint(pick);
    UpdateViews();
    // Four measured picks need four nominal ones: the fourth makes 4 >= 4 and starts the
    // registration. Picking ends first, so the buttons are enabled again and further picks are
    // ignored.
    if (m_nState == 2 && m_NominalPicks.GetNumPoints() >= m_MeasuredPicks.GetNumPoints()) {
        EndPicking(false);
        RegisterPicks();
    }
}

void CInspectionMetaDlg::FinishMeasuredPicks()
{
    if (m_nState != 1)
        return;
    // ENTER without a pick cancels the step; going on would let the first nominal pick end it with
    // no pair to register.
    if (m_MeasuredPicks.GetNumPoints() == 0) {
        EndPicking(true);
        return;
    }
    SetObjects(m_NominalObjects);
    m_nState = 2;
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(138), 1);
}

void CInspectionMetaDlg::OnEscape(unsigned key, int repeat, unsigned flags)
{
    if (m_nState != 0)
        EndPicking(true);
}

void CInspectionMetaDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_RETURN)
        FinishMeasuredPicks();
    else if (key == VK_ESCAPE)
        OnEscape(key, repeat, flags);
}

bool CInspectionMetaDlg::PreTranslateKey(unsigned key)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    OnKeyDown(key, 1, 0);
    return true;
}

// Relies on the registration having appended one object per measured object at the end of the
// document. With 12 objects and n = 2, the entries 10 and 11 become the measured list, in document
// order.
void CInspectionMetaDlg::TakeLatestCopies()
{
    const size_t n = m_MeasuredObjects.size();
    std::vector<CQNLObject*> all;
    for (CQNLObject* o = m_pDoc->m_Objects.GetFirst(); o; o = o->GetNext())
        all.push_back(o);
    if (all.size() < n)
        return;
    m_MeasuredObjects.assign(all.end() - static_cast<std::ptrdiff_t>(n), all.end());
    UpdateViews();
}

void CInspectionMetaDlg::RegisterPicks()
{
    if (m_MeasuredPicks.GetNumPoints() == 0)
        return;
    int result = 0;
    // Two pairs are treated like one: pair 0 is used and the second has no influence, since fixed
    // points need at least three.
    if (m_MeasuredPicks.GetNumPoints() < 3) {
        const CQNLPt& m = m_MeasuredPicks.m_Points[0];
        const CQNLPt& n = m_NominalPicks.m_Points[0];
        const float mp[3] = {m.x, m.y, m.z}, mn[3] = {m.nx, m.ny, m.nz};
        const float np[3] = {n.x, n.y, n.z}, nn[3] = {n.nx, n.ny, n.nz};
        QnlUI().BeginWaitCursor();
        CQNLRegiMatching registration;
        // The nominal side comes before the measured side in the objects, the points and the
        // normals alike.
        result = registration.PreRegister(m_NominalObjects, m_MeasuredObjects, np, mp, nn, mn);
        QnlUI().EndWaitCursor();
    } else {
        result = PreRegisterFixedPoints();
    }
    if (result >= 0)
        TakeLatestCopies();
}

// Computes one transform from all pairs and applies it to each measured object, so their positions
// relative to each other are kept. A negative result adds no copies and returns -1, which makes
// RegisterPicks keep the old measured list.
int CInspectionMetaDlg::PreRegisterFixedPoints()
{
    m_pDoc->m_Undo.Begin("Pre-Registration");
    QnlUI().BeginWaitCursor();
    const int timer = m_pMonitor->StartTimer();
    CQNLFixPtMatching matching;
    float transform[12];
    const int result = matching.PreRegister(m_MeasuredPicks, m_NominalPicks, true, transform, 0, true);
    if (result >= 0) {
        m_pMonitor->LogElapsed(timer, "\n*** Total Time");
        for (CQNLObject* object : m_MeasuredObjects)
            matching.AddTransformedObject(object, transform, "Pre-Registrated");
    }
    QnlUI().EndWaitCursor();
    return result < 0 ? -1 : 0;
}

void CInspectionMetaDlg::OnBestFitRegistration()
{
    CQNLRegiMatching registration;
    // On any result other than 0 the measured list stays as it was.
    if (registration.Register(m_NominalObjects, m_MeasuredObjects, {}, 10.0f, 500, 200, 15, 1) == 0)
        TakeLatestCopies();
}

void CInspectionMetaDlg::OnCompareWithNominal()
{
    // Must be set before DestroyWindow, because PostNcDestroy reads it during the teardown.
    m_bCompareRequested = true;
    DestroyWindow();
}

void CInspectionMetaDlg::DrawOverlay()
{
    if (m_nState == 0)
        return;
    const float size = static_cast<float>((m_pApp ? m_pApp->m_nDefaultPtSize : 1) + 5);
    // The saved attributes cover all that is changed below, so the drawing that follows is
    // unaffected. Without the depth test, picks behind a surface stay visible.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    auto draw = [&](const CObjPtCloud& picks, float labelBlue) {
        glPointSize(size);
        for (int i = 0; i < picks.GetNumPoints(); ++i) {
            const CQNLPt& p = picks.m_Points[i];
            glColor3f(1, 0, 0);
            glBegin(GL_POINTS);
            glVertex3f(p.x, p.y, p.z);
            glEnd();
            // Labels are dark red for measured picks (labelBlue 0) and dark blue for nominal ones
            // (0.75). The colour has to be set before glRasterPos3f, which latches it for the
            // text.
            glColor3f(labelBlue > 0 ? 0.0f : 0.75f, 0.0f, labelBlue);
            glRasterPos3f(p.x, p.y, p.z);
            DrawTextInView(this, std::to_string(i + 1), 1);
        }
    };
    draw(m_MeasuredPicks, 0.0f);
    draw(m_NominalPicks, 0.75f);
    glPopAttrib();
}

void CInspectionMetaDlg::PostNcDestroy()
{
    EndInteraction();
    const bool compare = m_bCompareRequested;
    // Local copies are needed because the members are gone once the base class has deleted the
    // dialog; nothing after that call may touch a member.
    const std::vector<CQNLObject*> nominal = m_NominalObjects, measured = m_MeasuredObjects;
    CInteractionDlg::PostNcDestroy(); // deletes this dialog
    if (compare)
        QnlOpenComparison(nominal, measured, 5.0f);
}
