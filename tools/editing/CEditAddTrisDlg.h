#pragma once
// Add Triangles on template 385: SHIFT picks on the border vertices of the tool's mesh, three
// at a time, give new triangles (a vertex is not taken twice within one triple); OK adds them
// to a copy of the mesh, orients it consistently and puts it in place of the mesh as
// "Enlarged" under one undo step. ESC closes without a change. The border marks the tool sets
// in the vertex states are cleared again when it closes.

#include <memory>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CEditAddTrisDlg : public CInteractionDlg {
public:
    enum { IDD = 385 };

    CEditAddTrisDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void PostNcDestroy() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    // Marks the border vertices of mesh with state -1 (all others 0) and appends a copy of each
    // to border, its state the vertex index.
    static void CollectBorderVertices(CObjTriMesh* mesh, CObjPtCloud* border);

    CObjTriMesh* m_pSource = nullptr;
    std::vector<int> m_Picked;
    std::unique_ptr<CObjPtCloud> m_pBorder;
};
