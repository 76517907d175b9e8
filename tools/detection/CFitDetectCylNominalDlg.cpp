/*
 * Compares a measured point cloud with given nominal cylinders and fits new cylinders to the
 * points near them. Opening the dialog fills two arrays parallel to the cloud's points, distance
 * and nearest cylinder; the slider only moves a threshold over them. The overlay and the final fit
 * both ask InBand, so the points drawn red are the ones handed to the fit. m_NominalCylinders must
 * be filled before the dialog is initialised, as the distances are not computed again later.
 */
#include "tools/detection/CFitDetectCylNominalDlg.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "analysis/detection/CDetectCylinder.h"
#include "app/document/CQNLDoc.h"
#include "app/frame/CMainFrame.h"
#include "objects/CObjPointCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/StrFormat.h"

CFitDetectCylNominalDlg::CFitDetectCylNominalDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
    OnSlider(IDC_SLIDER, [this](int pos) { OnSliderMoved(pos); });
}

CObjPointCloud* CFitDetectCylNominalDlg::MeasuredCloud() const
{
    // The kind is tested before front() is called; OnInitDialog sets it only after finding the
    // object list not empty. A triangulated cloud yields null, so no distances, overlay or fit
    // follow for it.
    return m_nCloudKind == CQNLObject::kPointCloud ? dynamic_cast<CObjPointCloud*>(GetObjects().front()) : nullptr;
}

bool CFitDetectCylNominalDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pDoc)
        m_pDoc->m_nToolActive = 1;
    SetDlgItemText(IDC_SEARCH_RADIUS, "3.5");
    m_nSliderPos = 0;
    SetDlgItemText(IDC_SLIDER_VALUE, "0");
    SetRange(IDC_SLIDER, 0, 100);
    SetPos(IDC_SLIDER, 0);
    if (!GetObjects().empty()) {
        const int type = GetObjects().front()->GetType();
        if (type == CQNLObject::kPointCloud || type == CQNLObject::kTriangCloud)
            m_nCloudKind = type;
    }
    m_fMaxDistance = 0.0f;
    // Computed before the views are updated below, because the overlay needs the arrays to match
    // the cloud's point count.
    if (CObjPointCloud* cloud = MeasuredCloud())
        m_fMaxDistance = CalcNominalDistances(cloud);
    if (CMainFrame* frame = QnlMainFrame(); frame && !GetObjects().empty())
        frame->SetViewsExcludedLabel(GetObjects().front()->GetId());
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    return true;
}

// Tries every cylinder for every point and keeps the smallest gap between the point's axis
// distance and the radius. With radius 5, points 5.2 and 4.8 from the axis both get 0.2, so inside
// and outside count alike. Points without a usable cylinder keep -1 in both arrays.
float CFitDetectCylNominalDlg::CalcNominalDistances(CObjPointCloud* cloud)
{
    const int n = cloud->GetNumPoints();
    m_Distances.assign(static_cast<size_t>(n), -1.0f);
    m_Nearest.assign(static_cast<size_t>(n), -1);
    float maximum = 0.0f;
    for (int k = 0; k < n; ++k) {
        const CQNLPoint* point = cloud->GetPoint(k);
        const float p[3] = {point->x, point->y, point->z};
        float best = -1.0f;
        int bestIndex = -1;
        for (size_t j = 0; j < m_NominalCylinders.size(); ++j) {
            const CObjCylinder* cylinder = m_NominalCylinders[j];
            float b[3], t[3];
            cylinder->GetBaseCenter(b[0], b[1], b[2]);
            cylinder->GetTopCenter(t[0], t[1], t[2]);
            float along = 0.0f, foot[3], d2 = 0.0f;
            m_FitMath.ProjectPointOnLine(p, b, t, along, foot, d2);
            // along runs from 0 to 1 between the two end centres; a foot beyond either end rules
            // this cylinder out for the point.
            if (along < 0.0f || along > 1.0f)
                continue;
            const float h = static_cast<float>(std::fabs(static_cast<double>(std::sqrt(d2)) - cylinder->GetRadius()));
            // A negative best means no cylinder has been accepted yet. On equal gaps the earlier
            // cylinder stays.
            if (best < 0.0f || best > h) {
                best = h;
                bestIndex = static_cast<int>(j);
            }
            // The maximum takes in every accepted pair, not just the nearest ones, so it can
            // exceed the largest stored distance.
            if (h >= maximum)
                maximum = h;
        }
        m_Distances[static_cast<size_t>(k)] = best;
        m_Nearest[static_cast<size_t>(k)] = bestIndex;
    }
    return maximum;
}

bool CFitDetectCylNominalDlg::InBand(int k) const
{
    // With a largest distance of 2.0 and the slider at 25 the threshold is 0.5: 0.4 is in the
    // band, 0.5 is not. At slider 0 the band is empty, and the test for d >= 0 keeps out points
    // marked -1.
    const double threshold = m_nSliderPos * 0.01 * m_fMaxDistance;
    const float d = m_Distances[static_cast<size_t>(k)];
    return d >= 0.0f && d < threshold;
}

void CFitDetectCylNominalDlg::OnSliderMoved(int pos)
{
    if (pos == m_nSliderPos)
        return;
    m_nSliderPos = pos;
    SetDlgItemText(IDC_SLIDER_VALUE, StrFormat("%d", pos));
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CFitDetectCylNominalDlg::DrawOverlay()
{
    CObjPointCloud* cloud = m_bClosing ? nullptr : MeasuredCloud();
    // InBand indexes the arrays by point number, so nothing is drawn unless they have exactly one
    // entry per point.
    if (!cloud || static_cast<int>(m_Distances.size()) != cloud->GetNumPoints())
        return;
    glBegin(GL_POINTS);
    for (int k = 0; k < cloud->GetNumPoints(); ++k) {
        if (InBand(k))
            glColor3f(1.0f, 0.0f, 0.0f);
        else
            glColor3f(0.4f, 0.4f, 0.4f);
        const CQNLPoint* p = cloud->GetPoint(k);
        glVertex3f(p->x, p->y, p->z);
    }
    glEnd();
}

void CFitDetectCylNominalDlg::OnOK()
{
    if (CObjPointCloud* cloud = MeasuredCloud())
        DetectCylinders(cloud);
    DestroyWindow();
}

void CFitDetectCylNominalDlg::DetectCylinders(CObjPointCloud* cloud)
{
    float factor = 3.5f;
    GetDlgItemFloat(IDC_SEARCH_RADIUS, factor);
    cloud->GetAvgPointDistance();
    std::vector<std::unique_ptr<CObjPointCloud>> regions;
    // One region per nominal cylinder, in the same order, so that the index in m_Nearest also
    // selects the region.
    for (size_t j = 0; j < m_NominalCylinders.size(); ++j)
        regions.push_back(std::make_unique<CObjPointCloud>(0, false));
    for (int k = 0; k < cloud->GetNumPoints(); ++k)
        if (m_Nearest[static_cast<size_t>(k)] >= 0 && InBand(k))
            regions[static_cast<size_t>(m_Nearest[static_cast<size_t>(k)])]->AddPointRef(cloud->GetPoint(k));
    bool stepBegun = false;
    int count = 0;
    for (size_t j = 0; j < m_NominalCylinders.size(); ++j) {
        auto cylinder = std::make_unique<CObjCylinder>(0);
        auto fitted = std::make_unique<CObjPointCloud>(0, true);
        CDetectCylinder detect;
        // Any result but 0 skips this cylinder; the unique pointers then free the unused objects.
        if (detect.FitNominalCylinder(cloud, regions[j].get(), m_NominalCylinders[j], factor, fitted.get(),
                                      cylinder.get()) != 0)
            continue;
        if (!m_pDoc)
            continue;
        // The step opens with the first result, so a run that fits nothing leaves none.
        if (!stepBegun) {
            m_pDoc->m_Undo.Begin("Detect Cylinder Using Nominal");
            stepBegun = true;
        }
        // Counts successes, not nominal cylinders: if the first fit fails and the next two
        // succeed, the names end in 1 and 2.
        ++count;
        CObjCylinder* result = cylinder.release();
        m_pDoc->AddObject(cloud, result, 1);
        result->SetGroupName(StrFormat("Detected cylinder %d", count));
        result->SetColor(255);
        // The region object holds the points the cylinder was fitted to.
        for (const CQNLPoint* p : regions[j]->m_Points)
            fitted->AddPoint(p->x, p->y, p->z);
        // A cylinder whose region object stays empty is kept in the document without one.
        if (fitted->m_Points.empty())
            continue;
        CObjPointCloud* region = fitted.release();
        region->CalcBoundingBox();
        m_pDoc->AddObject(cloud, region, 1);
        region->SetVisible(0);
        region->SetGroupName(StrFormat("Region Cloud %d", count));
    }
}

void CFitDetectCylNominalDlg::PostNcDestroy()
{
    if (CMainFrame* frame = QnlMainFrame())
        frame->SetViewsExcludedLabel(-1);
    // Set before the views are updated, so that DrawOverlay finds the tool closing and draws
    // nothing more.
    m_bClosing = true;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
    CInteractionDlg::PostNcDestroy();
}
