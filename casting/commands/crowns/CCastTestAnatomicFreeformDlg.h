#pragma once
// "Freeforming" (template 595), the anatomic freeform test dialog: the document's "Anatomic
// Crown" is replaced for the dialog's lifetime by a working copy (group "Freeformed") that the
// user drags with the left button: one cusp ("Cusps"), every movable vertex ("Complete") or one
// part ("Parts"), with a smooth falloff towards the region's border, the fixed vertices or the
// grab point. Each drag is a step of a history that "<--" and "-->" walk. OK makes the crown
// keep the minimum wall and keeps it; every other way out gives the crown back unchanged.
//
// Vertex labels: 1 fixed, 2 or more movable; cusp bits 0x20 .. 0x400, face bits 0x800 ..
// 0x4000, part bits 0x2 .. 0x10 (a face bit shifted right by 10).

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "casting/crowns/CCastCrownFreeform.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/CrownDialogIds.h"

class CCastTestAnatomicFreeformDlg : public CInteractionDlg {
public:
    static constexpr int kCuspMask = CCastCrownFreeform::kCuspMask;
    static constexpr int kPartMask = CCastCrownFreeform::kPartMask;

    CCastTestAnatomicFreeformDlg();
    ~CCastTestAnatomicFreeformDlg() override;

    bool OnInitDialog() override;
    // The wall pass on the working crown; kept on success, else "Error ensuring wall
    // thickness!" and the snapshot shown before is put back.
    void OnOK() override;
    // Without OK the undo step brings the crown back under its id.
    void PostNcDestroy() override;

    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnStepBack();
    void OnStepForward();

    // The region under the cursor (-1 none).
    int PickRegion(int x, int y);
    // The region of a triangle in the checked mode: the one cusp or part all three labels
    // share, 0 in "Complete", -1 for none or several.
    int ClassifyTriangle(int triangle) const;
    // The border vertices of the hovered region (triangles whose labels all hold the region's
    // bits within the mask) into the cloud; the region's radius (0.5 sqrt of its area, 0 for
    // no border) is returned.
    float ExtractRegionBorder(CObjPtCloud& border, int mask) const;
    void BuildCuspDragList();
    void BuildCompleteDragList();
    void BuildPartDragList();
    // Every listed vertex at its stored position plus its weight times the displacement.
    void ApplyDrag(const float* displacement);

    CObjTriMesh* m_pCrown = nullptr;
    CObjPtCloud m_FixedCloud;
    bool m_bAccepted = false;
    bool m_bDragging = false;
    int m_nSavedMouseMode = 0;
    float m_RayDir[3] = {0, 0, -1};
    float m_NearPoint[3] = {0, 0, 0};
    float m_HitPoint[3] = {0, 0, 0};
    // Per dragged vertex: its position at button-down, the weight in nx, the index in state.
    CObjPtCloud m_DragList;
    int m_nRegion = -1;
    bool m_bActive = false;
    std::vector<CObjTriMesh> m_History;
    int m_nHistoryIndex = 0;

private:
    // The region mode of the checked radio button.
    CCastCrownFreeform::Mode CheckedMode() const;
    void UnprojectAt(int x, int y, float* p) const;
};
