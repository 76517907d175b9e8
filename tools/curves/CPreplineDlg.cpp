// The curve-definition dialog's shell: construction, set-up by mode, Cancel, closing, keys and
// the helpers every drawing tool shares.
#include "tools/curves/CPreplineDlg.h"

#include <cmath>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLToolEntryPoints.h"
#include "app/view/CQNLView.h"
#include "core/model/CQNLObject.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/StrFormat.h"
#include "tools/curves/CurveToolView.h"
#include "tools/curves/PreplineModes.h"

namespace {

// Modes whose set-up leaves the construction elements as they are.
bool IsFinishingMode(int mode)
{
    return mode >= 12 && mode <= 14;
}

bool IsAntagonistMode(int mode)
{
    return mode == 3 || mode == 4 || mode == 8 || mode == 9;
}

// The surface shows the construction transparent while the dialog draws on it; after a Cancel
// (and after closing in most modes) they come back opaque.
void ShowModelAndConstruction(CQNLDoc& doc)
{
    // Only objects whose visibility is not 1 are changed; one already at 1 keeps its display mode.
    CQNLObject* model = doc.m_Objects.FindByName("FixedModel", 0);
    if (model && model->IsVisible() != 1) {
        model->SetVisible(1);
        model->SetDisplayMode(CQNLObject::kGouraud);
    }
    for (CQNLObject* o = doc.m_Objects.GetFirst(); o; o = o->GetNext()) {
        if (o->GetGroupName() == "ConeSegmented")
            o->SetVisible(0);
        else if ((o->GetGroupName() == "CastConst" || o->GetName() == "RetentionOffset") && o->IsVisible() != 1) {
            o->SetVisible(1);
            o->SetDisplayMode(CQNLObject::kGouraud);
        }
    }
}

} // namespace

// The slider handler is registered through the qualified base name because this class's own
// OnSlider(int) hides the base function.
CPreplineDlg::CPreplineDlg() : CInteractionDlg(435)
{
    OnClicked(IDC_PL_FREEHAND, [this] { OnFreehand(); });
    OnClicked(IDC_PL_CORRECT, [this] { OnCorrect(); });
    OnClicked(IDC_PL_BACK, [this] { OnBack(); });
    OnClicked(IDC_PL_FORWARD, [this] { OnForward(); });
    CQNLDialog::OnSlider(IDC_PL_SLIDER, [this](int position) { OnSlider(position); });
}

// The working line and the stored versions are separate objects, so each is deleted once. OnCancel
// nulls m_pLine and PostNcDestroy empties m_Versions after freeing them, which keeps this from
// freeing either a second time.
CPreplineDlg::~CPreplineDlg()
{
    delete m_pLine;
    for (CObjPtCloud* version : m_Versions)
        delete version;
}

// ---- Set-up ------------------------------------------------------------------------------------

bool CPreplineDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // Null for a mode without a table row; the caption, the colour rule and NotifyChanged all test
    // for that.
    m_pModeRow = QnlPreplineMode(m_nMode);
    if (m_nMode == 12 || m_nMode == 14)
        m_fMinStrokeStep = 0.1f;

    // Caption and "Colored" by the mode.
    CheckDlgButton(IDC_PL_COLORED, 1);
    if (m_pModeRow) {
        if (m_pModeRow->captionId)
            SetWindowText(QnlLoadString(static_cast<unsigned>(m_pModeRow->captionId)));
        else if (m_pModeRow->caption)
            SetWindowText(m_pModeRow->caption);
        m_pSurface = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
        // The two rule cases below enable the box only if the mesh has vertex colours and the
        // application does not ignore them.
        const bool colours = m_pSurface && m_pSurface->m_bVertexColors && !(m_pApp && m_pApp->m_bIgnoreColors);
        bool checked = true, enabled = true;
        switch (m_pModeRow->colored) {
        case EPreplineColored::kUncheckedDisabled: checked = enabled = false; break;
        case EPreplineColored::kCheckedDisabled: enabled = false; break;
        case EPreplineColored::kAlwaysChecked: break;
        case EPreplineColored::kRuleChecked: checked = enabled = colours; break;
        case EPreplineColored::kRuleUnchecked: checked = false, enabled = colours; break;
        }
        CheckDlgButton(IDC_PL_COLORED, checked ? 1 : 0);
        EnableDlgItem(IDC_PL_COLORED, enabled);
    }
    // Remembered now because the box may be disabled later while drawing. EnableTools uses this
    // flag to decide whether it may be enabled again.
    m_bColorToolAvailable = IsDlgItemEnabled(IDC_PL_COLORED);

    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(204), 0);
    // Set again because the assignment above is skipped when the mode has no table row, and
    // DetectLine and the steps after it need the surface.
    m_pSurface = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    const int detection = DetectLine();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(201), 0);

    std::string hint = QnlLoadString(202);
    // A detection stopped by the user gives no message, since QnlOpenCurveDefinition closes the
    // dialog right after creation.
    if (detection != 0 && !m_bDetectionStopped) {
        AfxMessageBox(StrFormat("Could not find prepline in object %s", m_pSurface ? m_pSurface->GetName().c_str() : ""));
        EnableDlgItem(IDC_PL_CORRECT, false);
        hint = QnlLoadString(528);
    }
    // Modes 0 and 2 start from a detected line and keep their tools. Every other mode starts
    // without one, so only freehand drawing is offered and the correction, OK, slider and offset
    // controls wait until there is a line.
    if (m_nMode == 0) {
        m_nDetectionKind = 0;
    } else if (m_nMode == 2) {
        m_nDetectionKind = 1;
    } else {
        EnableDlgItem(IDC_PL_FREEHAND, true);
        for (int id : {IDC_PL_CORRECT, int{IDOK}, IDC_PL_SLIDER, IDC_PL_OFFSET})
            EnableDlgItem(id, false);
        hint = QnlLoadString(528);
        m_nDetectionKind = -1;
    }
    if (m_pApp)
        m_pApp->SetStatusText(hint, 1);
    SetRange(IDC_PL_SLIDER, 0, 50);
    for (CObjPtCloud* work : {&m_DrawnLine, &m_PathPreview, &m_StrokePreview}) {
        work->SetDisplayMode(CQNLObject::kPolyline);
        work->SetPointSize(3);
        work->m_DisplayFlags = CObjPtCloud::kFlag3D;
    }
    if (!m_pSurface) {
        // Nothing to draw on: only Cancel is left.
        for (int id : {IDC_PL_FREEHAND, IDC_PL_CORRECT, IDC_PL_COLORED, int{IDOK}, IDC_PL_SLIDER, IDC_PL_OFFSET,
                       IDC_PL_BACK, IDC_PL_FORWARD})
            EnableDlgItem(id, false);
        // This early return leaves m_Versions empty and the tools unattached; m_pLine stays the
        // object DetectLine left and is still freed on closing.
        m_nDrawState = 1;
        return true;
    }
    // The helpers are first set up with the line from DetectLine. Once that line becomes version
    // 0, m_Correction and m_ControlPoints are pointed at the working copy below; without that step
    // their edits would change the stored version.
    m_Correction.InitStump(m_pLine, m_pSurface);
    m_Slider.Init(m_pSurface, m_fOffsetLimit);
    m_ControlPoints.Attach(m_pLine, m_pSurface, true);
    // If the box is disabled but checked, the path search is still prepared, with a different
    // second argument. If it is disabled and unchecked, no preparation happens here.
    if (m_bColorToolAvailable)
        m_AStar.Init(m_pSurface, 2, false);
    else if (IsDlgButtonChecked(IDC_PL_COLORED))
        m_AStar.Init(m_pSurface, 1, false);

    // The detected (or empty) line is version 0; the dialog works on a copy.
    m_Versions.push_back(m_pLine);
    m_nVersion = 0;
    m_pLine = new CObjPtCloud;
    m_pLine->m_Points = m_Versions.front()->m_Points;
    m_pLine->SetDisplayMode(CQNLObject::kPolyline);
    m_pLine->CalcBoundingBox();
    m_Correction.m_pCurve = m_pLine;
    m_ControlPoints.SetCurve(m_pLine, true);
    ResetOffset();
    EnableDlgItem(IDC_PL_BACK, false);
    EnableDlgItem(IDC_PL_FORWARD, false);

    m_nDrawState = 1;
    m_bWheelZoom = true;
    if (m_pDoc && !IsFinishingMode(m_nMode))
        m_pDoc->SetCastConstDisplayMode(CQNLObject::kTransparent);
    // PostNcDestroy puts this rotation point back, because following the drawn line moves it.
    if (m_pView)
        m_pView->m_OpenGLFunc.GetRotationPoint(m_SavedRotationPoint[0], m_SavedRotationPoint[1],
                                               m_SavedRotationPoint[2]);
    // m_pAntagonist is set only if the mesh exists and has no edit lock. Its transparency, display
    // mode and visibility are saved for PostNcDestroy, which restores them only when the pointer
    // is set.
    if (IsAntagonistMode(m_nMode) && m_pDoc)
        if (auto* antagonist = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("Antagonist", 0));
            antagonist && antagonist->m_nEditLock == 0) {
            m_pAntagonist = antagonist;
            const float edge = antagonist->GetAverageEdgeLength();
            antagonist->UpdateMeshGrid(edge);
            m_fSavedTransparency = antagonist->m_fTransparency;
            m_nSavedDisplayMode = antagonist->GetDisplayMode();
            m_nSavedVisibility = antagonist->IsVisible();
        }
    // Stays off while the dialog is open; PostNcDestroy turns it on again.
    if (m_pDoc)
        m_pDoc->m_bModelToggles = false;
    if (m_pView)
        m_pView->StoreViewport();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// ---- Cancel and closing --------------------------------------------------------------------------

void CPreplineDlg::OnCancel()
{
    if (m_nMode == 10 && m_pDoc)
        ShowModelAndConstruction(*m_pDoc);
    // The pointer is nulled because the destructor deletes it too. DestroyWindow comes last, since
    // the closing it starts ends in the deletion of this dialog and no member may be used
    // afterwards.
    delete m_pLine;
    m_pLine = nullptr;
    DestroyWindow();
}

// Runs for Accept and Cancel alike; m_bAccepted tells them apart. It frees the versions, restores
// the antagonist and the view, informs the opener, and only then lets the base class delete the
// object.
void CPreplineDlg::PostNcDestroy()
{
    for (CObjPtCloud* version : m_Versions)
        delete version;
    m_Versions.clear();
    if (m_pAntagonist) {
        m_pAntagonist->SetVisible(m_nSavedVisibility);
        m_pAntagonist->m_fTransparency = m_fSavedTransparency;
        m_pAntagonist->SetDisplayMode(m_nSavedDisplayMode);
    }
    if (m_pApp)
        m_pApp->m_nOcclusionPlot = 0;
    m_bSuppressStateEnd = true;
    EndInteraction();
    if (m_pView)
        m_pView->m_OpenGLFunc.SetRotationPoint(m_SavedRotationPoint);
    m_nDrawState = -1;
    if (m_pDoc) {
        // After a cancel the construction goes back to Gouraud shading, except in modes 5, 6 and
        // 7. After an accept its display mode is left as it is.
        if (m_nMode != 7 && !m_bAccepted && m_nMode != 5 && m_nMode != 6)
            m_pDoc->SetCastConstDisplayMode(CQNLObject::kGouraud);
        m_pDoc->UpdateAllViews(1);
        m_pDoc->m_bModelToggles = true;
    }
    // The request and the document pointer are copied into locals because the members are gone
    // after the base call, while the follow-up is opened after it.
    CQNLToolRequest followUp{};
    const bool opensFollowUp = m_bAccepted && FollowUpRequest(followUp);
    CQNLDoc* doc = m_pDoc;
    if (m_pOpener)
        m_pOpener->OnLineDefined(m_nMode, m_bAccepted);
    CInteractionDlg::PostNcDestroy(); // deletes this dialog
    // The element dialog opens after this one has left the views and cleared the status bar,
    // so that its own hint and view state are the ones that stay.
    if (opensFollowUp)
        CQNLToolEntryPoints::Get().Open(*doc, followUp);
}

// ---- Keys ----------------------------------------------------------------------------------------

bool CPreplineDlg::PreTranslateKey(unsigned key)
{
    // Returning true consumes the key, so ENTER does not press OK and ESC does not cancel
    // directly. CONTROL falls to the default and is left for OnKeyDown.
    switch (key) {
    case VK_RETURN: CycleAntagonistDisplay(); return true;
    case VK_ESCAPE: OnEscape(key, 1, 0); return true;
    case VK_DELETE: m_ControlPoints.DeleteControlPoint(); return true;
    case 'I':
    case 'i': ToggleHelpText(); return true;
    default: return false;
    }
}

void CPreplineDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    switch (key) {
    case VK_RETURN: CycleAntagonistDisplay(); break;
    case VK_ESCAPE: OnEscape(key, repeat, flags); break;
    case VK_DELETE: m_ControlPoints.DeleteControlPoint(); break;
    case 'I':
    case 'i': ToggleHelpText(); break;
    case VK_CONTROL:
        // A held key repeats its key-down message; testing the flag first means the path preview
        // is recomputed once per press. OnKeyUp sets the flag again, so weighting is off only
        // while CONTROL is down.
        if (m_bWeighted) {
            m_bWeighted = false;
            if (m_nDrawState == 12) {
                RecomputePathPreview();
                RedrawView();
            }
        }
        break;
    default: break;
    }
}

void CPreplineDlg::OnKeyUp(unsigned key, int repeat, unsigned flags)
{
    if (key != VK_CONTROL)
        return;
    m_bWeighted = true;
    if (m_nDrawState == 12) {
        RecomputePathPreview();
        RedrawView();
    }
}

bool CPreplineDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (!m_pSurface)
        return false;
    m_pSurface->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

// ---- Shared helpers ------------------------------------------------------------------------------

bool CPreplineDlg::CursorRay(int x, int y, float* C, float* D)
{
    if (!QnlCursorRay(m_pView, x, y, C, D))
        return false;
    float Q[3], ignored[3];
    // A second ray, 7 pixels further in x and y, turns the pixel tolerance into world units at the
    // current zoom. The result is squared, so compare it with squared distances: at 0.1 mm per
    // pixel it is 0.7 * 0.7 + 0.7 * 0.7 = 0.98.
    QnlCursorRay(m_pView, x + 7, y + 7, Q, ignored);
    m_fPickTolerance = QnlDistance2(C, Q);
    return true;
}

bool CPreplineDlg::PickSurfaceTriangle(int x, int y, int& triangle, float* hit)
{
    float D[3];
    // Reset before the early return, so a caller never sees an old index after a miss. A
    // successful CursorRay also updates m_Cursor and m_fPickTolerance, even if no triangle is hit.
    triangle = -1;
    if (!m_pSurface || !CursorRay(x, y, m_Cursor, D))
        return false;
    return QnlPickFrontTriangle(m_pView, *m_pSurface, x, y, triangle, hit);
}

void CPreplineDlg::ResetDrawingWork()
{
    // Clears only the work in progress; the working line and its versions stay.
    m_nCorrectFrom = m_nCorrectTo = -1;
    for (CObjPtCloud* work : {&m_Stroke, &m_StrokePreview, &m_DrawnLine, &m_PathPreview})
        work->m_Points.clear();
    m_SegmentStarts.clear();
    m_PathCounts.clear();
    m_PathTriangles.clear();
}

void CPreplineDlg::ShowLineHint()
{
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(m_pLine && !m_pLine->m_Points.empty() ? 202 : 528), 1);
}

void CPreplineDlg::EnableTools()
{
    ShowLineHint();
    m_nDrawState = 1;
    EnableDlgItem(IDC_PL_FREEHAND, true);
    if (m_bColorToolAvailable)
        EnableDlgItem(IDC_PL_COLORED, true);
    // Controls are only enabled here, never disabled: with an empty line the correction, offset
    // and slider controls keep the state they had.
    if (m_pLine && !m_pLine->m_Points.empty())
        for (int id : {IDC_PL_CORRECT, IDC_PL_OFFSET, IDC_PL_SLIDER})
            EnableDlgItem(id, true);
}

// Numbers the control points in CQNLPt::state, where -1 marks an ordinary point. Marks are spread
// evenly over the whole length, at most 5 mm apart, and each goes to the end point of the segment
// that passes it, so real gaps depend on the point spacing. m_pLine must not be null; a line of
// fewer than two points ends up with no control points.
void CPreplineDlg::SetControlPointsEvery5mm()
{
    std::vector<CQNLPt>& points = m_pLine->m_Points;
    for (CQNLPt& p : points)
        p.state = -1;
    const size_t n = points.size();
    if (n < 2)
        return;
    const bool closed = !m_bLineEndsOpen;
    // A closed line has one segment more, from the last point back to the first, which the modulo
    // below reaches.
    const size_t segments = closed ? n : n - 1;
    double length = 0;
    for (size_t i = 0; i < segments; ++i) {
        const CQNLPt &a = points[i], &b = points[(i + 1) % n];
        length += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    // For a length of 23 mm count is 4, so the step is 23 / 5 = 4.6 mm and the marks 0 to 4 lie at
    // 0, 4.6, 9.2, 13.8 and 18.4 mm.
    const int count = static_cast<int>(length / 5.0);
    double sum = 0;
    int j = 0;
    for (size_t i = 0; i < segments && j <= count; ++i) {
        const CQNLPt &a = points[i], &b = points[(i + 1) % n];
        sum += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        // One long segment can pass several marks. With a 4.6 mm step, a segment from 4 to 10 mm
        // passes marks 1 and 2; its end point keeps 1 and number 2 goes unused. The strict
        // comparison means mark 0 is set at the end of the first segment with a length.
        while (j <= count && sum > j * length / (count + 1)) {
            CQNLPt& end = points[(i + 1) % n];
            if (end.state < 0)
                end.state = j;
            ++j;
        }
    }
    // An open line also gets a control point at its very end, replacing any number the loop gave
    // that point.
    if (!closed)
        points.back().state = j;
}

void CPreplineDlg::NotifyChanged(CObjPtCloud* line)
{
    if (m_pOpener && m_pModeRow && m_pModeRow->notifyChanges)
        m_pOpener->OnLineChanged(line, -1);
}

bool CPreplineDlg::OrientsLines() const
{
    return m_nMode != 6 && m_nMode != 7 && m_nMode != -3 && m_nMode != -2;
}

void CPreplineDlg::FollowLastPoint()
{
    if (m_bFollowRotationPoint && m_pView && !m_DrawnLine.m_Points.empty())
        m_pView->m_OpenGLFunc.SetRotationPoint(&m_DrawnLine.m_Points.back().x);
}

void CPreplineDlg::RedrawView()
{
    if (m_pView)
        m_pView->Redraw();
}

void CPreplineDlg::MoveCursorTo(const float* point)
{
    QnlMoveCursorTo(m_pView, point);
}

// ---- Opening -------------------------------------------------------------------------------------

CPreplineDlg* QnlOpenCurveDefinition(int mode, CObjTriMesh* surface, CInteractionDlg* opener, bool openLine,
                                     bool extendedTracking, bool followRotationPoint)
{
    auto* dlg = new CPreplineDlg;
    // Mode and options must be set before Create, because OnInitDialog reads the mode, the surface
    // and the options while the window is being made.
    dlg->m_nMode = mode;
    dlg->m_pOpener = opener;
    dlg->m_bOpenLine = openLine;
    dlg->m_bExtendedTracking = extendedTracking;
    dlg->m_bFollowRotationPoint = followRotationPoint;
    dlg->SetObjects({surface});
    if (!dlg->Create(435)) {
        delete dlg;
        return nullptr;
    }
    if (dlg->m_bDetectionStopped) {
        // ESC during the detection: the tool ends as Cancel ends it, the document as it was.
        dlg->OnCancel();
        // OnCancel has already closed the dialog, which deletes itself, so dlg must not be used or
        // returned here.
        return nullptr;
    }
    dlg->ShowWindow(1);
    return dlg;
}
