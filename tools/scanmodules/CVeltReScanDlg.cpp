/*
 * Runs a loop of planning and importing scans: the planner proposes a tilt and rotation, Add Scan
 * reads the matching file and plans again, Skip Scan asks for another proposal. A planning step
 * normally ends in ShowStepResult, which sets the buttons and the status and, through
 * SaveSnapshot, keeps what DrawOverlay paints. m_Objects is shared with the planner; entries from
 * m_nInitialCount on belong to the dialog until OnOK passes them to the document. OnInitDialog has
 * to run first, because it fixes that count and hides the selected scans, whose visibility
 * PostNcDestroy restores.
 */
#include "tools/scanmodules/CVeltReScanDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltMain.h"

namespace {

bool Readable(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return file.good();
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so the characters pass through
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void CopySnapshotVector(const float* from, float* to)
{
    std::copy(from, from + 3, to);
}

} // namespace

CVeltReScanDlg::CVeltReScanDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = -1;
    OnClicked(IDC_ADD_SCAN, [this] { OnAddScan(); });
    OnClicked(IDC_SKIP_SCAN, [this] { OnSkipScan(); });
    OnClicked(IDC_ALIGN_VIEW, [this] { OnAlignView(); });
    OnClicked(IDC_TOGGLE_PREVIOUS, [this] { OnTogglePrevious(); });
    // The radio buttons have no member behind them: DrawSnapshot reads them while drawing, so a
    // click only needs a redraw.
    for (int id : {IDC_DIRECTIONS_OFF, IDC_DIRECTIONS_CENTER, IDC_DIRECTIONS_POINTS})
        OnClicked(id, [this] { UpdateViews(); });
}

CVeltReScanDlg::~CVeltReScanDlg()
{
    // Scans that OK did not hand to the document are the dialog's own.
    DeleteAddedScans();
}

void CVeltReScanDlg::DeleteAddedScans()
{
    // Before the planning started every object of the list is the document's.
    if (!m_bStarted)
        return;
    // With 2 selected and 3 imported scans the list has 5 entries: indices 2 to 4 are deleted and
    // the size goes back to 2. A second call, as from the destructor after Cancel, then finds
    // nothing to delete.
    for (size_t i = static_cast<size_t>(m_nInitialCount); i < m_Objects.size(); ++i)
        delete m_Objects[i];
    if (m_Objects.size() > static_cast<size_t>(m_nInitialCount))
        m_Objects.resize(static_cast<size_t>(m_nInitialCount));
}

void CVeltReScanDlg::UpdateViews()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

bool CVeltReScanDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    CQNLWaitCursor wait;
    m_bStarted = true;
    for (CQNLObject* scan : m_Objects) {
        m_SavedVisibility.push_back(scan->IsVisible());
        scan->SetVisible(0);
    }
    // Every scan is already the planner's; the list grows only through Add Scan.
    m_nInitialCount = static_cast<int>(m_Objects.size());
    const int result = m_ReScan.CalculateAngles(&m_Objects, m_nTilt, m_nRotation);
    EnableDlgItem(IDC_TOGGLE_PREVIOUS, false);
    // A failure of the first calculation is handled apart from ShowStepResult: no snapshot is
    // saved, so nothing is drawn, and OK is disabled too.
    if (result == -1) {
        for (int id : {static_cast<int>(IDOK), static_cast<int>(IDC_ADD_SCAN), static_cast<int>(IDC_ALIGN_VIEW), static_cast<int>(IDC_SKIP_SCAN)})
            EnableDlgItem(id, false);
        SetDlgItemText(IDC_STATUS, "Error processing scans");
    } else {
        ShowStepResult(result);
    }
    CheckRadioButton(IDC_DIRECTIONS_OFF, IDC_DIRECTIONS_POINTS, IDC_DIRECTIONS_CENTER);
    UpdateViews();
    return true;
}

void CVeltReScanDlg::ShowStepResult(int result)
{
    // -2 means that no further scan is needed: of these buttons only OK stays enabled, to take the
    // scans added so far.
    if (result == -2) {
        for (int id : {IDC_ADD_SCAN, IDC_ALIGN_VIEW, IDC_SKIP_SCAN})
            EnableDlgItem(id, false);
        EnableDlgItem(IDOK, true);
        SaveSnapshot();
        SetDlgItemText(IDC_STATUS, "Surface completed");
    } else if (result == -1) {
        AfxMessageBox("Calculation failed");
        EnableDlgItem(IDC_ADD_SCAN, false);
        SaveSnapshot();
        SetDlgItemText(IDC_STATUS, "Calculation failed");
    } else {
        SaveSnapshot();
        for (int id : {static_cast<int>(IDOK), static_cast<int>(IDC_ADD_SCAN), static_cast<int>(IDC_ALIGN_VIEW), static_cast<int>(IDC_SKIP_SCAN)})
            EnableDlgItem(id, true);
        SetDlgItemText(IDC_STATUS, StrFormat("Re-scan using tilt: %d and rotation: %d", m_nTilt, m_nRotation));
    }
}

void CVeltReScanDlg::OnAddScan()
{
    auto* cloud = new CObjPtCloud;
    // The cloud is imported for the tilt and rotation proposed last, before PlanNextScan replaces
    // them with the next proposal.
    if (ImportNextScan(m_nTilt, m_nRotation, cloud) != 0) {
        delete cloud;
        return;
    }
    EnableDlgItem(IDC_TOGGLE_PREVIOUS, true);
    int result = 0;
    {
        CQNLWaitCursor wait;
        result = m_ReScan.PlanNextScan(cloud, m_nTilt, m_nRotation);
    }
    // On -3 the cloud is still this method's to delete. After other results it stays alive as an
    // added scan, released by DeleteAddedScans or handed over by OnOK.
    if (result == -3) {
        AfxMessageBox("Positioning Error!");
        delete cloud;
        return;
    }
    ShowStepResult(result);
    UpdateViews();
}

void CVeltReScanDlg::OnSkipScan()
{
    CQNLWaitCursor wait;
    ShowStepResult(m_ReScan.SkipScan(m_nTilt, m_nRotation));
    UpdateViews();
}

std::string CVeltReScanDlg::FindScanFile(int tilt, int rotation) const
{
    const std::string folder = m_pApp ? m_pApp->m_DataPath : std::string();
    // Tilt 5 and rotation 30 give "tilt_05_rot_030". Without an application object the folder is
    // empty and the name is relative to the working directory.
    const std::filesystem::path base = std::filesystem::path(folder) / StrFormat("tilt_%02d_rot_%03d", tilt, rotation);
    for (const char* extension : {".3d", ".3dv"}) {
        std::filesystem::path path = base;
        path += extension;
        if (Readable(path))
            return path.string();
    }
    return {};
}

int CVeltReScanDlg::ImportNextScan(int tilt, int rotation, CObjPtCloud* cloud)
{
    std::string path = FindScanFile(tilt, rotation);
    if (path.empty()) {
        CQNLFileDialogRequest request;
        request.title = StrFormat("Import Scandata with tilt = %d, rot = %d", tilt, rotation);
        request.filter = "Velt Scanfiles (*.3d;*.3dv)|*.3d;*.3dv|All Files (*.*)|*.*|";
        request.folder = m_pApp ? m_pApp->m_DataPath : std::string();
        std::vector<std::string> paths;
        if (!QnlUI().FileDialog(request, paths) || paths.empty())
            return -1;
        path = paths.front();
    }
    CQNLWaitCursor wait;
    const std::filesystem::path file(path);
    const std::string name = file.stem().string();
    const std::string extension = Lower(file.extension().string());
    // The folder of the file read becomes the data folder of the next scan (and of the
    // transform file a text scan reads beside it).
    if (m_pApp)
        m_pApp->m_DataPath = file.parent_path().string();
    int binary = 0;
    // The lower-case form lets a picked "SCAN.3D" pass as binary; ".3dv" keeps 0, and other
    // extensions are refused although the dialog's filter offers all files.
    if (extension == ".3d")
        binary = 1;
    else if (extension != ".3dv")
        return -1;
    if (CVeltMain().ImportScan(path, name, cloud, binary) != 0)
        return -1;
    cloud->SetName(name);
    cloud->SetGroupName("Imported");
    return 0;
}

void CVeltReScanDlg::SaveSnapshot()
{
    // The count before this save picks the target: 0 fills A, 1 fills B, 2 overwrites A, so the
    // two latest steps are kept.
    Snapshot& shot = m_nSnapshots % 2 == 0 ? m_SnapshotA : m_SnapshotB;
    shot.mesh = m_ReScan.m_QuickMesh;
    shot.mesh.SetColor(m_ReScan.m_QuickMesh.GetColor());
    // GetExtents reads the box of the stored mesh.
    shot.mesh.CalcBoundingBox();
    shot.border = m_ReScan.m_HoleBorder;
    shot.sample = m_ReScan.m_HoleSample;
    CopySnapshotVector(m_ReScan.m_ViewDirection, shot.view);
    CopySnapshotVector(m_ReScan.m_SecondDirection, shot.second);
    CopySnapshotVector(m_ReScan.m_HoleCentre, shot.centre);
    CopySnapshotVector(m_ReScan.m_HoleNormal, shot.normal);
    ++m_nSnapshots;
}

const CVeltReScanDlg::Snapshot& CVeltReScanDlg::ShownSnapshot() const
{
    // After 3 saves the latest is in A: with m_nShowPrevious 0 the test below is true and gives A,
    // with 1 it is false and gives B. After 4 saves the roles swap.
    const bool latestIsA = m_nSnapshots % 2 == 1;
    return latestIsA != (m_nShowPrevious == 1) ? m_SnapshotA : m_SnapshotB;
}

void CVeltReScanDlg::OnTogglePrevious()
{
    if (m_nShowPrevious == 1) {
        m_nShowPrevious = 0;
        SetDlgItemText(IDC_TOGGLE_PREVIOUS, "<--");
    } else {
        m_nShowPrevious = 1;
        SetDlgItemText(IDC_TOGGLE_PREVIOUS, "-->");
    }
    UpdateViews();
}

void CVeltReScanDlg::OnAlignView()
{
    const float* v = ShownSnapshot().view;
    // u lies in the xy plane at a right angle to v, and w = v x u completes the axes. For v = (1,
    // 0, 0) this gives u = (0, 1, 0) and w = (0, 0, 1). For v along z, u has no length; a nonzero
    // return from Normalize leaves the camera as it is.
    float u[3] = {-v[1], v[0], 0.0f};
    if (!m_pView || m_pMath->Normalize(u[0], u[1], u[2]) != 0)
        return;
    const float w[3] = {v[1] * u[2] - v[2] * u[1], v[2] * u[0] - v[0] * u[2], v[0] * u[1] - v[1] * u[0]};
    m_pView->SetCameraAxes(u, w, v);
}

void CVeltReScanDlg::DrawOverlay()
{
    if (m_nSnapshots > 0)
        DrawSnapshot(ShownSnapshot());
}

void CVeltReScanDlg::DrawSnapshot(const Snapshot& shot)
{
    // These groups cover the colour, point size, lighting and enable flags changed below, so
    // glPopAttrib gives the scene its own values back.
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
    if (shot.mesh.GetNumPoints() > 0) {
        // The colour is packed as 0xRRGGBB: 0xFF8000 gives 1.0, 0.502 and 0.0.
        const int c = shot.mesh.GetColor();
        const float colour[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f};
        glColor3fv(colour);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
        const_cast<CObjTriMesh&>(shot.mesh).Draw(CQNLObject::kDrawFull, 0);
    }
    if (shot.border.GetNumPoints() > 0) {
        auto& border = const_cast<CObjPtCloud&>(shot.border);
        glColor3f(1.0f, 0.0f, 0.5f);
        border.SetPointSize(2.0f);
        border.SetDisplayMode(CQNLObject::kPolyline);
        border.m_DisplayFlags |= 2;
        border.Draw(CQNLObject::kDrawFull, 0);
    }
    const float appSize = static_cast<float>(m_pApp ? m_pApp->m_nDefaultPtSize : 1);
    if (shot.sample.GetNumPoints() > 0) {
        glDisable(GL_LIGHTING);
        glPointSize(appSize + 3.0f);
        glBegin(GL_POINTS);
        for (const CQNLPt& p : shot.sample.m_Points) {
            switch (p.state) {
            case 1: glColor3f(0.0f, 0.0f, 1.0f); break;
            case 2: glColor3f(1.0f, 0.0f, 0.0f); break;
            case 3: glColor3f(1.0f, 0.0f, 1.0f); break;
            case 4: glColor3f(0.0f, 1.0f, 0.0f); break;
            default: break;
            }
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        glPointSize(appSize + 1.0f);
    }
    glDisable(GL_LIGHTING);
    // A line ends at its start plus ten times the direction, so a unit vector is drawn 10 units
    // long.
    auto line = [](const float* from, const float* direction, float r, float g, float b) {
        glColor3f(r, g, b);
        glVertex3f(from[0], from[1], from[2]);
        glVertex3f(from[0] + 10.0f * direction[0], from[1] + 10.0f * direction[1], from[2] + 10.0f * direction[2]);
    };
    glBegin(GL_LINES);
    if (IsDlgButtonChecked(IDC_DIRECTIONS_POINTS))
        for (const CQNLPt& p : shot.sample.m_Points) {
            // Passing &p.x as a vector needs x, y and z to lie one after the other as floats in
            // CQNLPt.
            line(&p.x, shot.view, 1.0f, 1.0f, 0.0f);
            line(&p.x, shot.second, 0.0f, 1.0f, 1.0f);
        }
    if (IsDlgButtonChecked(IDC_DIRECTIONS_CENTER)) {
        line(shot.centre, shot.view, 1.0f, 1.0f, 0.0f);
        line(shot.centre, shot.second, 0.0f, 1.0f, 1.0f);
        line(shot.centre, shot.normal, 0.4f, 1.0f, 0.4f);
    }
    glEnd();
    glPopAttrib();
}

bool CVeltReScanDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (m_SnapshotA.mesh.GetNumPoints() == 0)
        return false;
    m_SnapshotA.mesh.GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

void CVeltReScanDlg::OnOK()
{
    // The first selected scan is the pattern passed to AddObject. Without a document the list is
    // not shortened below, so DeleteAddedScans still frees the new scans.
    for (size_t i = static_cast<size_t>(m_nInitialCount); i < m_Objects.size(); ++i) {
        CQNLObject* scan = m_Objects[i];
        const std::string name = scan->GetName();
        // The new scan keeps its own scanner position: the document takes the first scan's
        // attributes over.
        const int scanId = scan->m_nScanId;
        if (m_pDoc)
            m_pDoc->AddObject(m_Objects.front(), scan, 1);
        scan->SetName(name);
        scan->SetGroupName("Re-Scanned");
        scan->m_nScanId = scanId;
    }
    // They belong to the document now.
    if (m_pDoc && m_Objects.size() > static_cast<size_t>(m_nInitialCount))
        m_Objects.resize(static_cast<size_t>(m_nInitialCount));
    CInteractionDlg::OnOK();
}

void CVeltReScanDlg::OnCancel()
{
    DeleteAddedScans();
    CInteractionDlg::OnCancel();
}

void CVeltReScanDlg::PostNcDestroy()
{
    // Only the scans selected at the start have a saved value; they come first in the list, so
    // equal indices belong together.
    for (size_t i = 0; i < m_SavedVisibility.size() && i < m_Objects.size(); ++i)
        m_Objects[i]->SetVisible(m_SavedVisibility[i]);
    UpdateViews();
    CInteractionDlg::PostNcDestroy();
}
