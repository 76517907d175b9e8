#pragma once
// Check Mesh (template 415): runs the toolbox's seven mesh checks once when it opens, shows
// their result lines, draws every finding through the surface in its kind's colour (each kind
// on its own check box, with optional marker lines along the normals) and reports the vertices
// of a SHIFT-picked triangle. It changes nothing in the document; closing gives the mesh its
// display mode back.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;
struct CQNLMeshTri;

class CCheckMeshDlg : public CInteractionDlg {
public:
    enum {
        IDD = 415, IDC_RESULT = 1483, IDC_CLEAR_PICK = 1475,
        IDC_MULTI_NEIGHBOUR = 1477, IDC_OPEN_EDGES = 1476, IDC_SVC = 1478, IDC_INCONSISTENT = 1480,
        IDC_DEGENERATED = 1482, IDC_REDUNDANT = 1481, IDC_DEVIATED = 1484, IDC_SHOW_MARKS = 1600
    };
    // The eight check boxes in flag order.
    static constexpr int kFlagIds[8] = {IDC_MULTI_NEIGHBOUR, IDC_OPEN_EDGES, IDC_SVC, IDC_INCONSISTENT,
                                        IDC_DEGENERATED, IDC_REDUNDANT, IDC_DEVIATED, IDC_SHOW_MARKS};

    CCheckMeshDlg();

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    // Flips the flag of the check box (1 becomes 0, anything else 1).
    void OnToggleFinding(int id);
    void OnClearPick();
    // Appends the text to the result and shows the whole result scrolled to its end.
    void AppendResultText(const std::string& text);

    // Flags in the order of kFlagIds: every kind shown, the marks not.
    int m_Flags[8] = {1, 1, 1, 1, 1, 1, 1, 0};
    CObjPtCloud m_OpenEdges, m_MultiNeighbourEdges, m_SingleVertexConnections, m_InconsistentNormals,
        m_DegeneratedTriangles, m_DeviatedNormals;
    std::vector<CQNLMeshTri*> m_RedundantTriangles;
    std::string m_ResultText;

    int m_nPickedTriangle = -1;
    float m_Hit[3] = {0, 0, 0};
    float m_Corners[3][3] = {};
    std::string m_BannerText;

private:
    bool Shows(int id) const;
    // The marker along n from a to b world units off m, when the marks are on.
    void DrawMarker(const float* m, const float* n, float a, float b) const;
    // Pairs of points as segments (coinciding pairs as points when asked) with their markers.
    void DrawPairs(const CObjPtCloud& pairs, bool coincidingAsPoints, float a, float b) const;

    CObjTriMesh* m_pMesh = nullptr;
    int m_nSavedDisplayMode = 0;
};
