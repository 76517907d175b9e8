#pragma once
// "Gingiva Pressure" (template 484), the tool of "Adjust Gingiva Pressure": pushes the vertices
// of an emergence-profile mesh along their normals by a signed pressure (-0.5 to 0.5 mm) set with
// the slider (0 to 200, 100 = no pressure) or typed into the field. Vertex i moves by
// w[i mod 20] / 1000 of the pressure, a smooth rise and fall over every 20 vertices.
//
// The pressure is shown on the selected mesh itself while the tool is open; OK after a change
// replaces the mesh by the adjusted copy ("Adjusted") under the undo step "Adjust Gingiva
// Pressure" and gives the mesh back as it was (it moves into the step). Closing any other way,
// or OK without a change, gives the mesh back unchanged and leaves the previous undo step.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "core/model/CQNLMeshTri.h"
#include "core/model/CQNLPt.h"

class CObjTriMesh;

class CGingivaPressureDlg : public CInteractionDlg {
public:
    // The weight of vertex i is kWeights[i % 20], 1000 for the full pressure.
    static constexpr int kWeights[20] = {0,    34,  126, 259, 417, 582, 740, 873, 965, 1000,
                                         1000, 965, 873, 740, 582, 417, 259, 126, 34,  0};
    static constexpr float kMaxPressure = 0.5f;

    CGingivaPressureDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditFocusLost(int id) override;
    void PostNcDestroy() override;

    // Moves every vertex from its start position by its weighted share of the pressure and
    // recomputes box and normals.
    void ApplyPressure(float pressure);

    CObjTriMesh* m_pMesh = nullptr;
    float m_fPressure = 0.0f;
    bool m_bModified = false;
    bool m_bAccepted = false;

private:
    // The mesh's points and triangles as they were at opening, to move from and to give back.
    std::vector<CQNLPt> m_StartPoints;
    std::vector<CQNLMeshTri> m_StartTriangles;
    void SetPressure(float pressure);
    void RestoreMesh();
};
