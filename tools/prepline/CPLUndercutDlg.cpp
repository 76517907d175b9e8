/*
 * Colours a private copy of a cloud or mesh by one value per point and draws it as an overlay
 * while the original model is hidden. SetData has to run before the window is created, because
 * OnInitDialog derives the scale from the stored values and hides the model by its stored id. The
 * ignore switch and the maximum then feed PointColour, which DrawOverlay asks for each point or
 * triangle corner. Changing the switch or the resolution redraws the views; closing brings the
 * model's visibility back.
 */
#include "tools/prepline/CPLUndercutDlg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

constexpr int kMinResolution = 1;
constexpr int kMaxResolution = 10;
constexpr float kLinePointSize = 3.0f;

} // namespace

CPLUndercutDlg::CPLUndercutDlg() : CInteractionDlg(IDD) {}

CPLUndercutDlg::~CPLUndercutDlg() = default;

void CPLUndercutDlg::SetData(CQNLObject* model, CQNLObject* object, const CObjPtCloud& line,
                             const std::vector<unsigned char>& flags, const std::vector<float>& values)
{
    m_nModelId = model ? model->GetId() : -1;
    m_Line = line;
    m_Line.SetDisplayMode(CQNLObject::kPolyline);
    m_Line.SetPointSize(kLinePointSize);
    m_Line.m_DisplayFlags |= CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D;
    // Stays 0 for a null object or one of another type, which leaves the value and flag lists
    // empty and nothing to colour.
    size_t n = 0;
    if (const auto* cloud = dynamic_cast<const CObjPtCloud*>(object)) {
        n = cloud->m_Points.size();
        m_pColoured = std::make_unique<CObjPtCloud>(*cloud);
    } else if (const auto* mesh = dynamic_cast<const CObjTriMesh*>(object)) {
        n = mesh->m_Points.size();
        m_pColoured = std::make_unique<CObjTriMesh>(*mesh);
    } else {
        m_pColoured.reset();
    }
    // The caller's lists are read only as far as they reach.
    m_Values.assign(n, 0.0f);
    // Both lists get the length of the copied object's point list, so one index serves point,
    // value and flag without further checks.
    m_Flags.assign(n, 0);
    for (size_t i = 0; i < n && i < values.size(); ++i)
        m_Values[i] = values[i];
    for (size_t i = 0; i < n && i < flags.size(); ++i)
        m_Flags[i] = flags[i];
}

bool CPLUndercutDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    SetRange(IDC_RESOLUTION_SLIDER, kMinResolution, kMaxResolution);
    CheckDlgButton(IDC_IGNORE_BELOW, 1);
    // Set by hand to match the check box, since UpdateScaleLabels below reads the member and not
    // the control.
    m_nIgnore = 1;
    SetDlgItemText(IDC_RESOLUTION, StrFormat("%d", m_nResolution));
    SetPos(IDC_RESOLUTION_SLIDER, m_nResolution);
    if (CQNLObject* model = m_pDoc ? m_pDoc->m_Objects.FindById(m_nModelId) : nullptr) {
        // Remembered before hiding, so that a model that was already hidden stays hidden after
        // closing.
        m_nModelVisible = model->IsVisible();
        model->SetVisible(0);
    }
    // Must precede the view update: DrawOverlay and GetExtents do nothing while this is 0.
    m_nShown = 1;
    UpdateScaleLabels();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(0);
    return true;
}

void CPLUndercutDlg::UpdateScaleLabels()
{
    // Starting at 0 keeps the scale at 0 when no point counts. With values 0.2 (flag 1) and 0.8
    // (flag 0) the maximum is 0.2 while ignoring, 0.8 otherwise.
    m_fMaximum = 0.0f;
    for (size_t i = 0; i < m_Values.size(); ++i)
        if ((!m_nIgnore || (m_Flags[i] & 1)) && m_Values[i] > m_fMaximum)
            m_fMaximum = m_Values[i];
    SetDlgItemText(IDC_LABEL_25, StrFormat("%.4f", 0.25 * m_fMaximum));
    SetDlgItemText(IDC_LABEL_50, StrFormat("%.4f", 0.5 * m_fMaximum));
    SetDlgItemText(IDC_LABEL_75, StrFormat("%.4f", 0.75 * m_fMaximum));
    SetDlgItemText(IDC_LABEL_100, StrFormat("%.4f", m_fMaximum));
}

void CPLUndercutDlg::SetResolution(int resolution, bool moveSlider)
{
    m_nResolution = resolution;
    // Only the control that did not cause the change is written: a typed number moves the slider,
    // a moved slider rewrites the edit.
    if (moveSlider)
        SetPos(IDC_RESOLUTION_SLIDER, resolution);
    else
        SetDlgItemText(IDC_RESOLUTION, StrFormat("%d", resolution));
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CPLUndercutDlg::OnSliderMoved(int id, int pos)
{
    if (id != IDC_RESOLUTION_SLIDER) {
        CInteractionDlg::OnSliderMoved(id, pos);
        return;
    }
    if (pos != m_nResolution)
        SetResolution(pos, false);
}

void CPLUndercutDlg::OnEditFocusLost(int id)
{
    if (id != IDC_RESOLUTION)
        return;
    // Text that does not begin with a number reads as 0 and is refused like any value out of range.
    const int value = std::atoi(GetDlgItemText(IDC_RESOLUTION).c_str());
    if (value < kMinResolution || value > kMaxResolution) {
        RefuseTypedEdit(IDC_RESOLUTION, "Please enter a number between 1 and 10", StrFormat("%d", m_nResolution));
        return;
    }
    if (value != m_nResolution)
        SetResolution(value, true);
}

void CPLUndercutDlg::OnButtonClicked(int id)
{
    if (id != IDC_IGNORE_BELOW) {
        CInteractionDlg::OnButtonClicked(id);
        return;
    }
    m_nIgnore = IsDlgButtonChecked(IDC_IGNORE_BELOW) ? 1 : 0;
    UpdateScaleLabels();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CPLUndercutDlg::UndercutColour(float value, unsigned char flag, float maximum, bool ignoreBelow, float rgb[3])
{
    const float h = 0.5f * maximum;
    if (ignoreBelow && !(flag & 1)) {
        rgb[0] = 0.0f, rgb[1] = 0.5f, rgb[2] = 0.5f;
    } else if (value == 0.0f) {
        rgb[0] = 0.0f, rgb[1] = 0.7f, rgb[2] = 0.0f;
    } else if (value < h) {
        rgb[0] = value / h, rgb[1] = 1.0f, rgb[2] = 0.0f;
    } else {
        // Up to the maximum and (values left out of the scale) beyond it: red at the end.
        rgb[0] = 1.0f, rgb[1] = h > 0.0f ? std::max(0.0f, 1.0f - (value - h) / h) : 1.0f, rgb[2] = 0.0f;
    }
}

void CPLUndercutDlg::PointColour(int i, float rgb[3]) const
{
    UndercutColour(m_Values[static_cast<size_t>(i)], m_Flags[static_cast<size_t>(i)], m_fMaximum, m_nIgnore != 0, rgb);
}

void CPLUndercutDlg::DrawOverlay()
{
    if (!m_nShown)
        return;
    // Saves the depth test state, so enabling it for the plot does not leak into later drawing.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    float rgb[3];
    if (const auto* cloud = dynamic_cast<const CObjPtCloud*>(m_pColoured.get())) {
        const int defaultSize = m_pApp ? m_pApp->m_nDefaultPtSize : 0;
        glPointSize(static_cast<float>(defaultSize + m_nResolution));
        glBegin(GL_POINTS);
        for (size_t i = 0; i < m_Values.size(); ++i) {
            PointColour(static_cast<int>(i), rgb);
            glColor3fv(rgb);
            const CQNLPt& p = cloud->m_Points[i];
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        glPointSize(1.0f);
    } else if (const auto* mesh = dynamic_cast<const CObjTriMesh*>(m_pColoured.get())) {
        glBegin(GL_TRIANGLES);
        for (const CQNLMeshTri& t : mesh->m_Triangles)
            for (const int v : t.v) {
                // The corner index selects both the colour and the position, so triangles sharing
                // a point agree on its colour.
                PointColour(v, rgb);
                glColor3fv(rgb);
                const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
                glVertex3f(p.x, p.y, p.z);
            }
        glEnd();
    }
    glPopAttrib();
    // Lets glColor set the front diffuse material, so the line turns yellow under lighting too.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    for (const CQNLPt& p : m_Line.m_Points)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}

bool CPLUndercutDlg::GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    if (!m_nShown || !m_pColoured)
        return false;
    m_pColoured->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    return true;
}

void CPLUndercutDlg::PostNcDestroy()
{
    m_nShown = 0;
    // Looked up again by id, because the model may have left the document while the viewer was
    // open; then there is nothing to restore.
    if (CQNLObject* model = m_pDoc ? m_pDoc->m_Objects.FindById(m_nModelId) : nullptr)
        model->SetVisible(m_nModelVisible);
    m_pColoured.reset();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(0);
    // The status bar keeps its texts: the viewer only displays.
    delete this;
}
