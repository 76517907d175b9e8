/*
 * Colours the merged model and construction elements by how far each vertex lies above the
 * antagonist's surface along -z. OnInitDialog collects and merges the meshes, MeasureDistances
 * fills m_Values, and EndProcessing then asks VertexColour for each vertex; a value of 0 means not
 * measured and falls back to the source object's own colour. m_Measured and m_CumulativeCounts
 * lead from a merged vertex back to that object, so both must keep the order of the merge. The
 * antagonist's display state is saved apart from the hidden objects, because ENTER changes it
 * while the tool is open.
 */
#include "casting/analysis/CCastOcclusionPlotDlg.h"

#include <omp.h>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "commands/geometry/ToolboxSelection.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "platform/QnlVirtualKeys.h"

namespace {

// Marking colours of the negative vertex states, as the object drawing shows them.
constexpr float kMarking1[3] = {218 / 255.0f, 133 / 255.0f, 250 / 255.0f};
constexpr float kMarking2[3] = {239 / 255.0f, 194 / 255.0f, 16 / 255.0f};

// Takes red from the lowest byte and blue from the third: 0x0000FF gives (1, 0, 0).
void ColorRef(int colour, float* rgb)
{
    rgb[0] = (colour & 0xFF) / 255.0f;
    rgb[1] = ((colour >> 8) & 0xFF) / 255.0f;
    rgb[2] = ((colour >> 16) & 0xFF) / 255.0f;
}

} // namespace

CCastOcclusionPlotDlg::CCastOcclusionPlotDlg()
{
    if (CQNLApp* app = QnlGetApp())
        app->m_nOcclusionPlot = 1;
}

bool CCastOcclusionPlotDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    BeginProcessing();
    const CQNLDataStructure& objects = m_pDoc->m_Objects;
    m_pAntagonist = dynamic_cast<CObjTriMesh*>(objects.FindByName("Antagonist"));
    CQNLObject* model = objects.FindByName("FixedModel");
    if (!model)
        model = objects.FindByName("BlockedModel");
    if (!model)
        model = objects.FindByName("WorkModel");
    std::vector<CQNLObject*> elements;
    objects.CollectByGroup("CastConst", elements);
    std::vector<CObjTriMesh*> meshes = toolbox::SelectedOfKind<CObjTriMesh>(elements);
    // The model goes to the front before merging, so its vertices come first in the merged mesh.
    if (auto* mesh = dynamic_cast<CObjTriMesh*>(model))
        meshes.insert(meshes.begin(), mesh);
    m_Measured.assign(meshes.begin(), meshes.end());
    CQNLMeshFunc func;
    func.MergeMeshes(meshes, &m_Mesh);
    if (m_Mesh.GetNumTriangles() > 0) {
        m_Mesh.CalcNormals();
        m_Mesh.UpdateMeshGrid(m_Mesh.GetAverageEdgeLength());
    }
    MeasureDistances();

    // Running totals mark where each object's vertices end: meshes of 100, 50 and 30 points give
    // 100, 150 and 180.
    int total = 0;
    for (CObjTriMesh* mesh : meshes) {
        total += mesh->GetNumPoints();
        m_CumulativeCounts.push_back(total);
    }
    HideObjects(m_Measured);
    if (m_pAntagonist) {
        // Saved before the first change, since PostNcDestroy writes these three values back.
        m_fSavedTransparency = m_pAntagonist->m_fTransparency;
        m_nSavedDisplayMode = m_pAntagonist->GetDisplayMode();
        m_nSavedAntagonistVisibility = m_pAntagonist->IsVisible();
        m_pAntagonist->SetVisible(0);
    }
    m_HelpTexts = {"ESC: Abort operation", "Enter: Toggle antagonist"};
    EndProcessing("ENTER to toggle antagonist, ESC to abort");
    return true;
}

void CCastOcclusionPlotDlg::MeasureDistances()
{
    const int n = m_Mesh.GetNumPoints();
    // Zero means not measured, so the early return below leaves every vertex in its object's
    // colour.
    m_Values.assign(static_cast<size_t>(n), 0.0f);
    if (!m_pAntagonist || m_pAntagonist->GetNumTriangles() == 0 || n == 0)
        return;
    m_pAntagonist->CalcBoundingBox();
    m_pAntagonist->UpdateMeshGrid(m_pAntagonist->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = m_pAntagonist->GetMeshGrid();
    float box[6];
    m_pAntagonist->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The box is ordered xmin, xmax, ymin, ymax, zmin, zmax, so index 4 is the lowest z.
    const float zmin = box[4];
    const CQNLPt* pts = m_Mesh.m_Points.data();
    const float down[3] = {0, 0, -1}, ahead[3] = {0, 1, 0}, back[3] = {0, -1, 0};
    // Three rays at most are cast per vertex. The count is widened before multiplying, so a large
    // mesh cannot overflow an int.
    grid->PrepareRaysFor(3 * static_cast<int64_t>(n));
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        const float* p = &pts[i].x;
        // A ray going down from below the lowest point cannot hit the antagonist, so the three
        // casts are spared.
        if (p[2] < zmin)
            continue;
        // Enclosed by the antagonist below and to both sides along y.
        int triangle = -1;
        float hit[3];
        const float distance = grid->FirstHitOnRay(p, down, triangle, hit);
        if (triangle < 0)
            continue;
        // The two sideways rays only decide whether the vertex counts as enclosed; their distances
        // are not used.
        grid->FirstHitOnRay(p, ahead, triangle, hit);
        if (triangle < 0)
            continue;
        grid->FirstHitOnRay(p, back, triangle, hit);
        if (triangle < 0)
            continue;
        // Stores the downward distance. Each pass writes only its own element, which keeps the
        // parallel loop free of locks.
        m_Values[static_cast<size_t>(i)] = distance;
    }
}

void CCastOcclusionPlotDlg::VertexColour(size_t v, float* rgb) const
{
    const float d = m_Values[v];
    if (d > 0.5f) {
        rgb[0] = 1, rgb[1] = 0, rgb[2] = 0;
    } else if (d > 0.25f) {
        // Green fades from 1 at 0.25 to 0 at 0.5, meeting the plain red above: d = 0.375 gives (1,
        // 0.5, 0).
        rgb[0] = 1, rgb[1] = 1 - 4 * (d - 0.25f), rgb[2] = 0;
    } else if (d > 0.0f) {
        // Red grows towards yellow: d = 0.1 gives (0.4, 1, 0).
        rgb[0] = 4 * d, rgb[1] = 1, rgb[2] = 0;
    } else {
        // Not measured: the colour of the object the vertex came from.
        size_t i = 0;
        // Finds the first object whose running total exceeds v. With totals 100, 150 and 180,
        // vertex 120 passes 100 and stops at index 1. The size test keeps the index on the last
        // object and covers an empty list.
        while (i + 1 < m_CumulativeCounts.size() && static_cast<int>(v) >= m_CumulativeCounts[i])
            ++i;
        const CQNLObject* object = m_Measured.empty() ? nullptr : m_Measured[i];
        const CQNLPt& p = m_Mesh.m_Points[v];
        if (object && object->m_bVertexColors && !QnlDisplaySwitches().ignoreColors) {
            // Vertex colours hold red in the third byte and blue in the lowest, the reverse of
            // what ColorRef expects, so they are unpacked here.
            rgb[0] = ((p.colour >> 16) & 0xFF) / 255.0f;
            rgb[1] = ((p.colour >> 8) & 0xFF) / 255.0f;
            rgb[2] = (p.colour & 0xFF) / 255.0f;
        } else {
            ColorRef(object ? object->GetColor() : 0xC0C0C0, rgb);
        }
        const unsigned char flags = object ? object->m_DisplayFlags : 0;
        // The marking replaces whichever colour was chosen above, but only for vertices with a
        // negative state in an object whose flags are exactly 1 or 2.
        if (p.state < 0 && (flags == 1 || flags == 2))
            for (int k = 0; k < 3; ++k)
                rgb[k] = (flags == 1 ? kMarking1 : kMarking2)[k];
    }
}

void CCastOcclusionPlotDlg::NextAntagonistDisplay()
{
    // The counter starts at 0, the hidden state set on opening, so the first ENTER gives 1 and
    // transparency 0.75; the fifth returns to 0.
    m_nAntagonistDisplay = (m_nAntagonistDisplay + 1) % 5;
    if (m_pAntagonist) {
        static const float kTransparency[4] = {0.0f, 0.75f, 0.5f, 0.25f};
        if (m_nAntagonistDisplay == 0) {
            m_pAntagonist->SetVisible(0);
        } else if (m_nAntagonistDisplay == 4) {
            m_pAntagonist->SetVisible(1);
            m_pAntagonist->SetDisplayMode(CQNLObject::kGouraud);
        } else {
            m_pAntagonist->SetVisible(1);
            m_pAntagonist->m_fTransparency = kTransparency[m_nAntagonistDisplay];
            m_pAntagonist->SetDisplayMode(CQNLObject::kTransparent);
        }
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(1);
}

void CCastOcclusionPlotDlg::OnKeyDown(unsigned key, int repeat, unsigned flags)
{
    if (key == VK_RETURN)
        NextAntagonistDisplay();
    else
        CCastValueMeshTool::OnKeyDown(key, repeat, flags);
}

void CCastOcclusionPlotDlg::PostNcDestroy()
{
    // Cleared first, because RestoreScene updates the views and DrawOverlay draws nothing once the
    // tool is inactive.
    m_nActive = 0;
    RestoreScene();
    if (m_pAntagonist) {
        m_pAntagonist->SetVisible(m_nSavedAntagonistVisibility);
        m_pAntagonist->m_fTransparency = m_fSavedTransparency;
        m_pAntagonist->SetDisplayMode(m_nSavedDisplayMode);
    }
    if (m_pView)
        m_pView->SetCursorKind(0);
    if (CQNLApp* app = QnlGetApp())
        app->m_nOcclusionPlot = 0;
    CInteractionDlg::PostNcDestroy();
}
