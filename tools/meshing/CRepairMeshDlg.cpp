/*
 * Runs an analyse, mark and repair cycle on a private copy of the selected mesh, while the source
 * is merely hidden. AnalyseAll fills m_Marked and the counts from the check boxes and limits,
 * MarkFindings turns m_Marked into triangle flags, and DrawOverlay colours the copy by those
 * flags, so a change of findings needs MarkFindings and then a redraw. Toggling a box updates one
 * kind; OnApply repairs and repeats the whole analysis. OnOK only records the choice, and
 * PostNcDestroy hands the copy to the document or deletes it.
 */
#include "tools/meshing/CRepairMeshDlg.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// Top of the "Advanced Settings" group and height of the template, in dialog units.
constexpr int kAdvancedTop = 110;
constexpr int kTemplateHeight = 196;

constexpr int kAdvancedControls[] = {CRepairMeshDlg::IDC_ADVANCED_GROUP, CRepairMeshDlg::IDC_KEEP_OLD_DATA,
                                     1615, 1616, 1617, 1618, 1619, 1621, 1622,
                                     CRepairMeshDlg::IDC_COMPONENT_LIMIT, CRepairMeshDlg::IDC_HOLE_LIMIT,
                                     CRepairMeshDlg::IDC_ENLARGE, CRepairMeshDlg::IDC_SPIKE_ANGLE};

} // namespace

CRepairMeshDlg::CRepairMeshDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = -1;
    // Kinds count from 1 and the id tables from 0, so kind 4 uses kCheckIds[3], control 1008. The
    // lambda copies kind because the loop variable is gone by the time a box is clicked.
    for (int kind = 1; kind <= 8; ++kind)
        OnClicked(kCheckIds[kind - 1], [this, kind] { OnToggleFinding(kind); });
    OnClicked(IDC_MORE, [this] { OnMoreLess(); });
    OnClicked(IDC_APPLY, [this] { OnApply(); });
}

CRepairMeshDlg::~CRepairMeshDlg() = default;

bool CRepairMeshDlg::OnInitDialog()
{
    m_pSource = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    if (m_pSource) {
        m_pWorkingCopy = new CObjTriMesh;
        *m_pWorkingCopy = *m_pSource;
    }
    CInteractionDlg::OnInitDialog();
    // Taken before collapsing, because ExpandAdvancedSettings restores this full height.
    GetWindowRect(m_WindowRect[0], m_WindowRect[1], m_WindowRect[2], m_WindowRect[3]);
    // Multiplying before dividing keeps the integer ratio: a window 392 pixels high collapses to
    // 392 * 110 / 196 = 220, whereas 110 / 196 alone would be 0.
    m_nCollapsedHeight = (m_WindowRect[3] - m_WindowRect[1]) * kAdvancedTop / kTemplateHeight;
    CollapseAdvancedSettings();
    for (int i = 0; i < 8; ++i) {
        CheckDlgButton(kCheckIds[i], 1);
        SetDlgItemText(kCountIds[i], "");
    }
    if (!m_pWorkingCopy)
        return true;
    const float l = m_pWorkingCopy->GetAverageEdgeLength();
    // The area limit grows with the square of the edge length and the hole limit linearly, so both
    // follow the scale of the mesh: an average edge of 0.5 gives 100 and 20.
    m_StartLimits = {l * l * 400.0f, l * 40.0f, 65.0f};
    SetDlgItemText(IDC_COMPONENT_LIMIT, StrFormat("%.4f", static_cast<double>(m_StartLimits.componentArea)));
    SetDlgItemText(IDC_HOLE_LIMIT, StrFormat("%.4f", static_cast<double>(m_StartLimits.holeLength)));
    SetDlgItemText(IDC_SPIKE_ANGLE, "65");
    SetDlgItemText(IDC_ENLARGE, "3");
    CheckDlgButton(IDC_KEEP_OLD_DATA, CQNLToolboxCommand::KeepOldDataDefault() == 1 ? 1 : 0);

    // The analysis reads its kinds and limits back from the controls, so the boxes and fields
    // above must be filled first.
    AnalyseAll();
    m_nSourceVisible = m_pSource->IsVisible();
    m_pSource->SetVisible(0);
    MarkFindings(ReadRings());
    m_bAnalysed = true;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

CRepairMeshDlg::Limits CRepairMeshDlg::ReadLimits() const
{
    Limits limits = m_StartLimits;
    GetDlgItemFloat(IDC_COMPONENT_LIMIT, limits.componentArea);
    GetDlgItemFloat(IDC_HOLE_LIMIT, limits.holeLength);
    GetDlgItemFloat(IDC_SPIKE_ANGLE, limits.spikeAngle);
    return limits;
}

int CRepairMeshDlg::ReadRings() const
{
    int rings = 0;
    // An empty, non-numeric or negative entry falls back to the ring count last marked; "2.7"
    // reads as 2, since %d stops at the point.
    if (std::sscanf(GetDlgItemText(IDC_ENLARGE).c_str(), "%d", &rings) != 1 || rings < 0)
        return m_nRings;
    return rings;
}

void CRepairMeshDlg::AnalyseAll()
{
    int states[8];
    int* kinds[8];
    for (int i = 0; i < 8; ++i) {
        states[i] = IsDlgButtonChecked(kCheckIds[i]);
        // Each entry goes in as a check state and comes back as the count for its label, hence the
        // pointers.
        kinds[i] = &states[i];
    }
    const Limits limits = ReadLimits();
    if (m_pApp)
        m_pApp->SetStatusText("Analysing mesh...", 0);
    m_Repair.AnalyseAll(m_pWorkingCopy, kinds, limits.componentArea, limits.holeLength, limits.spikeAngle, m_Marked);
    if (m_pApp)
        m_pApp->SetStatusText("Ready", 0);
    for (int i = 0; i < 8; ++i)
        SetDlgItemText(kCountIds[i], StrFormat("%d", states[i]));
}

void CRepairMeshDlg::MarkFindings(int rings)
{
    if (!m_pWorkingCopy)
        return;
    m_Repair.MarkFindings(m_pWorkingCopy, m_Marked, rings, 0);
    // Remembered as the fallback of ReadRings and as the value OnEnlargeRegionChanged compares
    // with.
    m_nRings = rings;
}

void CRepairMeshDlg::OnToggleFinding(int kind)
{
    if (!m_pWorkingCopy)
        return;
    if (IsDlgButtonChecked(kCheckIds[kind - 1])) {
        const Limits limits = ReadLimits();
        // Only kinds 4, 6 and 7 take a limit here; the other kinds get zeros.
        const int count = m_Repair.Analyse(kind, m_Marked, kind == 6 ? limits.componentArea : 0.0f,
                                           kind == 7 ? limits.holeLength : 0.0f, kind == 4 ? limits.spikeAngle : 0.0f);
        SetDlgItemText(kCountIds[kind - 1], StrFormat("%d", count));
    } else {
        m_Repair.ClearFindings(kind, m_Marked);
        SetDlgItemText(kCountIds[kind - 1], "");
    }
    MarkFindings(ReadRings());
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CRepairMeshDlg::OnEditFocusLost(int id)
{
    if (id == IDC_ENLARGE)
        OnEnlargeRegionChanged();
}

void CRepairMeshDlg::OnEnlargeRegionChanged()
{
    const int rings = ReadRings();
    // Leaving the field unchanged or with an unreadable entry ends here, without marking or
    // redrawing again.
    if (rings == m_nRings)
        return;
    MarkFindings(rings);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CRepairMeshDlg::EnableAdvanced(bool enable)
{
    for (int id : kAdvancedControls)
        EnableDlgItem(id, enable);
}

void CRepairMeshDlg::OnMoreLess()
{
    if (m_bAdvancedShown)
        CollapseAdvancedSettings();
    else
        ExpandAdvancedSettings();
}

void CRepairMeshDlg::CollapseAdvancedSettings()
{
    m_bAdvancedShown = false;
    SetDlgItemText(IDC_MORE, "More >>");
    int left, top, right, bottom;
    // The position is read afresh so that a window the user has moved stays in place and only its
    // height changes.
    GetWindowRect(left, top, right, bottom);
    MoveWindow(left, top, right - left, m_nCollapsedHeight);
    // Controls below the cut edge could still get the keyboard focus if left enabled. Disabling
    // keeps their text, which ReadLimits and ReadRings go on using.
    EnableAdvanced(false);
}

void CRepairMeshDlg::ExpandAdvancedSettings()
{
    m_bAdvancedShown = true;
    SetDlgItemText(IDC_MORE, "<< Less");
    EnableAdvanced(true);
    int left, top, right, bottom;
    GetWindowRect(left, top, right, bottom);
    MoveWindow(left, top, right - left, m_WindowRect[3] - m_WindowRect[1]);
}

void CRepairMeshDlg::OnApply()
{
    if (!m_pWorkingCopy)
        return;
    CQNLWaitCursor wait;
    int selected[8];
    for (int i = 0; i < 8; ++i)
        selected[i] = IsDlgButtonChecked(kCheckIds[i]);
    const Limits limits = ReadLimits();
    if (m_pApp)
        m_pApp->SetStatusText("Repairing mesh...", 0);
    m_Repair.Repair(selected, limits.componentArea, limits.holeLength, limits.spikeAngle);
    // The earlier marks and counts describe the mesh before the repair, so both are rebuilt before
    // the redraw.
    AnalyseAll();
    MarkFindings(ReadRings());
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CRepairMeshDlg::OnOK()
{
    m_bAccepted = true;
    // Read now because the controls no longer exist when PostNcDestroy uses the value.
    m_nKeepOldData = IsDlgButtonChecked(IDC_KEEP_OLD_DATA);
    CInteractionDlg::OnOK();
}

void CRepairMeshDlg::PostNcDestroy()
{
    if (m_pSource)
        m_pSource->SetVisible(m_nSourceVisible);
    m_bAnalysed = false;
    if (m_bAccepted && m_pSource && m_pWorkingCopy && m_pDoc) {
        // The flags only serve the red marking in this dialog and are cleared before the copy
        // enters the document.
        for (CQNLMeshTri& t : m_pWorkingCopy->m_Triangles)
            t.flag = 0;
        m_pDoc->m_Undo.Begin("Repair Mesh");
        CObjTriMesh* result = m_pWorkingCopy;
        // Ownership passes to the document here; the null keeps the delete below from destroying
        // the result.
        m_pWorkingCopy = nullptr;
        m_pDoc->AddObject(m_pSource, result, m_nKeepOldData);
        result->SetGroupName("Repaired");
        result->SetDisplayMode(m_pSource->GetDisplayMode());
        m_pDoc->UpdateAllViews(1);
    }
    delete m_pWorkingCopy;
    m_pWorkingCopy = nullptr;
    CInteractionDlg::PostNcDestroy();
}

void CRepairMeshDlg::DrawOverlay()
{
    if (!m_bAnalysed || !m_pWorkingCopy)
        return;
    // This saves the depth state alone; the lighting and colour material switches are not part of
    // it and are turned off one by one at the end.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // With colour material on, glColor3f sets the diffuse material, which is how red and grey show
    // under lighting.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < m_pWorkingCopy->GetNumTriangles(); ++t) {
        if (m_pWorkingCopy->m_Triangles[static_cast<size_t>(t)].flag)
            glColor3f(1.0f, 0.1f, 0.1f);
        else
            glColor3f(0.75f, 0.75f, 0.75f);
        DrawTriangle(m_pWorkingCopy, t);
    }
    glEnd();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
}
