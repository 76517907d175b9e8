/*
 * Measures how far each vertex of the merged construction elements lies from a merged reference
 * mesh and turns the distance into a colour. OnInitDialog does the whole measurement once, between
 * BeginProcessing and EndProcessing; the latter calls VertexColour for each vertex, so m_Values
 * must be complete by then. The constructor raises the application's thickness state, and
 * PostNcDestroy lowers it again after the scene is restored.
 */
#include "casting/analysis/CAnaMatThicknessDlg.h"

#include <algorithm>
#include <cmath>
#include <omp.h>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/ToolboxSelection.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

CAnaMatThicknessDlg::CAnaMatThicknessDlg()
{
    if (CQNLApp* app = QnlGetApp())
        app->m_nMaterialThickness = 1;
}

bool CAnaMatThicknessDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    BeginProcessing();
    const CQNLDataStructure& objects = m_pDoc->m_Objects;
    std::vector<CQNLObject*> reference;
    if (CQNLObject* model = m_pDoc->FindModelObject(true))
        reference.push_back(model);
    objects.CollectByName("RetentionOffset", reference);
    CQNLMeshFunc func;
    func.MergeMeshes(toolbox::SelectedOfKind<CObjTriMesh>(reference), &m_Reference);
    std::vector<CQNLObject*> elements;
    objects.CollectByGroup("CastConst", elements);
    const std::vector<CObjTriMesh*> construction = toolbox::SelectedOfKind<CObjTriMesh>(elements);
    m_Construction.assign(construction.begin(), construction.end());
    func.MergeMeshes(construction, &m_Mesh);
    if (m_Mesh.GetNumTriangles() > 0) {
        m_Mesh.CalcNormals();
        m_Mesh.UpdateMeshGrid(m_Mesh.GetAverageEdgeLength());
    }

    const int n = m_Mesh.GetNumPoints();
    // Every vertex starts at the fallback value, so an empty reference or a failed search needs no
    // further handling.
    m_Values.assign(static_cast<size_t>(n), kUnmeasured);
    if (m_Reference.GetNumTriangles() > 0) {
        // The grid has to exist before the parallel loop, where all threads search it together.
        m_Reference.UpdateMeshGrid(3.0f * m_Reference.GetAverageEdgeLength());
        const CQNLMeshGrid* grid = m_Reference.GetMeshGrid();
        const CQNLPt* pts = m_Mesh.m_Points.data();
#pragma omp parallel for schedule(static)
        for (int i = 0; i < n; ++i) {
            float s, t, d;
            int code;
            // The search reports a distance that may carry a sign; only its size counts as
            // thickness. Each pass writes its own element, so the threads need no lock.
            if (grid->FindClosestTriangle(&pts[i].x, kUnmeasured, s, t, d, code, 0))
                m_Values[static_cast<size_t>(i)] = std::fabs(d);
        }
    }
    HideObjects(m_Construction);
    m_HelpTexts = {"ESC: Abort operation"};
    EndProcessing("ESC to abort");
    return true;
}

void CAnaMatThicknessDlg::VertexColour(size_t v, float* rgb) const
{
    const float t = m_Values[v];
    // Red stays full while green rises: t = 0.2 gives (1, 0.5, 0).
    if (t <= 0.4f) {
        rgb[0] = 1, rgb[1] = t / 0.4f, rgb[2] = 0;
    } else if (t <= 0.8f) {
        // Green stays full while red falls: t = 0.6 gives (0.5, 1, 0).
        rgb[0] = 1 - (t - 0.4f) / 0.4f, rgb[1] = 1, rgb[2] = 0;
    } else {
        // Vertices left at kUnmeasured also end up here and look like ample thickness.
        rgb[0] = 0, rgb[1] = 1, rgb[2] = 0;
    }
    // A negative thickness (none here) would still be red.
    rgb[1] = std::max(0.0f, rgb[1]);
}

void CAnaMatThicknessDlg::PostNcDestroy()
{
    m_nActive = 0;
    RestoreScene();
    if (m_pView)
        m_pView->SetCursorKind(0);
    if (CQNLApp* app = QnlGetApp())
        app->m_nMaterialThickness = 0;
    CInteractionDlg::PostNcDestroy();
}
