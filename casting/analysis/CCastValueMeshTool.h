#pragma once
// The common part of the casting analysis tools that colour a merged mesh by one value per
// vertex (the occlusion plot, the material thickness): a tool without a window (template 357)
// that draws the coloured mesh over the scene, shows the mean value of the triangle under the
// cursor as a "%.3f" label while no mouse button is held, answers the view's extents with the
// mesh's box, and toggles its help lines with I. The values are computed once when the tool
// opens; the derived tool gives the colour of a vertex. Opening fits the views to the coloured
// mesh; closing (ESC) gives every view back the camera it had before the tool opened, and
// nothing in between (the label, ENTER) moves the camera.

#include <string>
#include <vector>

#include <utility>

#include "app/view/CInteractionDlg.h"
#include "core/model/CStorableVP.h"
#include "objects/CObjTriMesh.h"

class CCastValueMeshTool : public CInteractionDlg {
public:
    CCastValueMeshTool();

    // While active: the coloured mesh, the label at its point, the help lines.
    void DrawOverlay() override;
    // While active and with neither the left nor the right button down: the label becomes the
    // mean value of the triangle of the coloured mesh under the cursor (empty without one).
    void OnMouseMove(int x, int y, unsigned flags) override;
    // While active: true with the coloured mesh's box.
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    // I toggles the help lines; ESC closes.
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;

    // The label for the ray from the point along the direction (into the scene): the mean of
    // the hit triangle's three vertex values, or empty when the ray misses the mesh.
    void UpdateLabel(const float* origin, const float* direction);

    // Three floats per vertex of the coloured mesh, made when the tool opens.
    const std::vector<float>& GetColours() const { return m_Colours; }

    int m_nActive = 0;
    // The coloured mesh and one value per vertex of it.
    CObjTriMesh m_Mesh;
    std::vector<float> m_Values;
    std::string m_Label;
    float m_LabelPoint[3] = {0, 0, 0};

protected:
    // The colour (red, green, blue in 0..1) of vertex v of the coloured mesh.
    virtual void VertexColour(size_t v, float* rgb) const = 0;
    // The status texts and cursor of a tool that starts computing (the views' cameras are
    // saved) / is ready (the views fitted to the coloured mesh).
    void BeginProcessing();
    void EndProcessing(const std::string& hint);
    // Saves the visibility of the objects and hides them; RestoreScene puts it back, and the
    // cameras the views had when the tool opened.
    void HideObjects(const std::vector<CQNLObject*>& objects);
    void RestoreScene();

    std::vector<float> m_Colours;

private:
    std::vector<CQNLObject*> m_Hidden;
    std::vector<int> m_SavedVisibility;
    std::vector<std::pair<CQNLView*, CStorableVP>> m_SavedCameras;
};
