/*
 * Detects a plane, sphere or cylinder around each picked point and collects the finds until the
 * user accepts them. A pick runs the detector of the current mode and, on success, appends to
 * three parallel vectors: the shape, its region of points and the picked object. Undo removes the
 * last entry of all three, the overlay draws what they hold, and OK moves the contents into the
 * document. Until then the dialog owns the shapes and regions, so cancelling leaves the document
 * without them.
 */
#include "tools/detection/CFitDetectCylPickDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/primitives/CObjCylinder.h"
#include "objects/primitives/CObjPlane.h"
#include "objects/primitives/CObjSphere.h"
#include "platform/StrFormat.h"
#include "platform/CQNLStringTable.h"

namespace {

struct ModeTexts {
    const char* caption;
    // Ends in a space because the running number is appended directly, as in "Detected plane 3".
    const char* prefix;
    float initialRadius;
};

// Any mode other than plane or sphere counts as cylinder, matching the final branch in OnPick.
ModeTexts TextsOf(int mode)
{
    switch (mode) {
    case CFitDetectCylPickDlg::kPlane: return {"Detect Plane Using Picked Point", "Detected plane ", 4.0f};
    case CFitDetectCylPickDlg::kSphere: return {"Detect Sphere Using Picked Point", "Detected sphere ", 7.0f};
    default: return {"Detect Cylinder Using Picked Point", "Detected cylinder ", 6.0f};
    }
}

} // namespace

CFitDetectCylPickDlg::CFitDetectCylPickDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    OnClicked(IDC_UNDO, [this] { OnUndo(); });
}

CFitDetectCylPickDlg::~CFitDetectCylPickDlg() = default;

bool CFitDetectCylPickDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    // One empty slot per object of the dialog; GetMeshCloud finds a mesh's slot by the mesh's
    // position in that list.
    m_MeshClouds.resize(GetObjects().size());
    const ModeTexts texts = TextsOf(m_nMode);
    SetWindowText(texts.caption);
    // The first three values are multiples of the average point distance, the last is in degrees;
    // OnPick converts them.
    SetDlgItemText(IDC_INITIAL_RADIUS, StrFormat("%.2f", texts.initialRadius));
    SetDlgItemText(IDC_GROW_RADIUS, StrFormat("%.2f", 3.5));
    SetDlgItemText(IDC_MAX_DEVIATION, StrFormat("%.2f", 2.0));
    SetDlgItemText(IDC_MAX_ANGLE, StrFormat("%.2f", 10.0));
    EnableDlgItem(IDOK, false);
    for (int id : {IDC_INITIAL_RADIUS, IDC_GROW_RADIUS, IDC_MAX_DEVIATION, IDC_MAX_ANGLE})
        EnableDlgItem(id, true);
    EnableDlgItem(IDC_UNDO, false);
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    return true;
}

// Copies the mesh's vertices into a cloud on the first pick and returns the same copy afterwards.
// The dialog keeps ownership, and a mesh that is not among its objects gives null.
CObjPtCloud* CFitDetectCylPickDlg::GetMeshCloud(CObjTriMesh* mesh)
{
    const std::vector<CQNLObject*>& objects = GetObjects();
    const auto it = std::find(objects.begin(), objects.end(), mesh);
    if (it == objects.end())
        return nullptr;
    std::unique_ptr<CObjPtCloud>& slot = m_MeshClouds[static_cast<size_t>(it - objects.begin())];
    if (!slot) {
        slot = std::make_unique<CObjPtCloud>();
        CQNLEditFunc().CopyMeshVerticesToPtCloud(mesh, slot.get());
    }
    return slot.get();
}

void CFitDetectCylPickDlg::OnPick(CQNLObject* object, int index, int, float*, unsigned)
{
    float initial = 0.0f, grow = 0.0f, deviation = 0.0f, angle = 0.0f;
    // A value that is no number counts as 0: the detection then finds nothing.
    GetDlgItemFloat(IDC_INITIAL_RADIUS, initial);
    GetDlgItemFloat(IDC_GROW_RADIUS, grow);
    GetDlgItemFloat(IDC_MAX_DEVIATION, deviation);
    GetDlgItemFloat(IDC_MAX_ANGLE, angle);
    // The detectors get the angle in radians: 10 degrees become about 0.1745.
    angle *= 3.14159265f / 180.0f;

    CObjPtCloud* cloud = dynamic_cast<CObjPtCloud*>(object);
    if (!cloud)
        if (auto* mesh = dynamic_cast<CObjTriMesh*>(object))
            cloud = GetMeshCloud(mesh);
    // The picked index is applied to a mesh's vertex copy unchanged, so it has to be a vertex
    // index there. Picks out of range are ignored.
    if (cloud && index >= 0 && index < cloud->GetNumPoints()) {
        auto region = std::make_unique<CObjPtCloud>();
        // A negative average marks one not yet calculated, and the scaling below needs a real
        // spacing.
        if (cloud->GetAvgPointDistance() < 0.0f)
            cloud->CalcAvgPointDistance();
        const float spacing = cloud->GetAvgPointDistance();
        // With a spacing of 0.1, an initial radius of 6.0 becomes 0.6 in the cloud's units.
        initial *= spacing;
        grow *= spacing;
        deviation *= spacing;
        std::unique_ptr<CQNLObject> result;
        int rc = -1;
        if (m_nMode == kPlane) {
            auto plane = std::make_unique<CObjPlane>(0);
            // The detector needs the concrete type, so the plane is filled first and only then
            // moved into the base-class pointer.
            rc = m_DetectPlane.DetectInCloud(cloud, index, grow, initial, deviation, angle, region.get(), plane.get(),
                                             false);
            result = std::move(plane);
        } else if (m_nMode == kSphere) {
            auto sphere = std::make_unique<CObjSphere>(0);
            rc = m_DetectSphere.Detect(cloud, index, grow, initial, deviation, angle, region.get(), sphere.get());
            result = std::move(sphere);
        } else {
            auto cylinder = std::make_unique<CObjCylinder>(0);
            rc = m_DetectCylinder.Detect(cloud, index, grow, initial, deviation, angle, region.get(), cylinder.get());
            result = std::move(cylinder);
        }
        // The three vectors grow together or not at all, since the other methods use one index for
        // them. After a failure the shape and region are freed on leaving the block.
        if (rc == 0) {
            m_Results.push_back(std::move(result));
            m_Regions.push_back(std::move(region));
            // Stores the picked object rather than the vertex copy, so that OnOK adds the results
            // with the mesh itself as source.
            m_Sources.push_back(object);
        }
    }
    UpdateButtons();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CFitDetectCylPickDlg::UpdateButtons()
{
    const bool any = !m_Results.empty() && !m_Regions.empty();
    EnableDlgItem(IDC_UNDO, any);
    EnableDlgItem(IDOK, any);
}

void CFitDetectCylPickDlg::OnUndo()
{
    // pop_back on an empty vector is undefined, so an undo without results must stop here.
    if (m_Results.empty())
        return;
    m_Results.pop_back();
    m_Regions.pop_back();
    m_Sources.pop_back();
    UpdateButtons();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CFitDetectCylPickDlg::DrawOverlay()
{
    glColor3f(1.0f, 0.0f, 0.0f);
    for (const auto& region : m_Regions)
        region->Draw(1, 0);
    // The current colour is global GL state; setting it again keeps the shapes red whatever the
    // regions' drawing left behind.
    glColor3f(1.0f, 0.0f, 0.0f);
    for (const auto& result : m_Results)
        result->Draw(1, 0);
}

void CFitDetectCylPickDlg::OnOK()
{
    if (m_pDoc && !m_Results.empty()) {
        const ModeTexts texts = TextsOf(m_nMode);
        // The step is opened before the first AddObject so that all shapes and regions belong to
        // one undo step, named like the dialog's caption.
        m_pDoc->m_Undo.Begin(texts.caption);
        for (size_t i = 0; i < m_Results.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            // Ownership leaves the vector here, before the document takes the object; otherwise
            // the clear below would delete it.
            CQNLObject* result = m_Results[i].release();
            m_pDoc->AddObject(m_Sources[i], result, 1);
            result->SetGroupName(StrFormat("%s%d", texts.prefix, number));
            result->SetColor(255);
            CObjPtCloud* region = m_Regions[i].release();
            m_pDoc->AddObject(m_Sources[i], region, 1);
            region->SetGroupName(StrFormat("Region Cloud %d", number));
            region->SetColor(0xFFFF);
            region->SetColorIndex(region->GetId());
        }
        // The owning vectors now hold only null pointers. Clearing them before the update keeps
        // DrawOverlay from calling Draw through these.
        m_Results.clear();
        m_Regions.clear();
        m_Sources.clear();
        m_pDoc->UpdateAllViews(1);
    }
    CInteractionDlg::OnOK();
}

// Deletes the shapes and regions still owned by the dialog. None of them is in the document,
// because AddObject is called only in OnOK.
void CFitDetectCylPickDlg::DropResults()
{
    m_Results.clear();
    m_Regions.clear();
    m_Sources.clear();
}

void CFitDetectCylPickDlg::OnCancel()
{
    DropResults();
    CInteractionDlg::OnCancel();
}
