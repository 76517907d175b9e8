#pragma once
// "Retention Beads" (template 601): small spheres set onto a construction element inside the
// border the user drew ("RetBeadsArea"), so that the acrylic holds on the metal. A live preview
// of the staggered bead pattern follows the diameter (edit 1632, wheel: one notch 0.05 mm,
// 0.150..1.000), turns with a left-button drag and shifts with a right-button drag (the shift
// turned into the area's frame, so the pattern follows the mouse on a tilted area, and kept
// within one diameter of the area centre). OK unites the beads with the element in one undo
// step "Retention Beads"; every way out deletes the border.
//
// Modeless; opened by the curve-definition dialog (mode 13) once the border is accepted, with
// the element as the request's first object. It deletes itself when its window is destroyed.

#include "app/view/CInteractionDlg.h"
#include "casting/construction/CCastRetentionArea.h"
#include "core/math/CQNLQTrafo.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CCastRetentionBeadsDlg : public CInteractionDlg {
public:
    static constexpr int kTemplate = 601;
    static constexpr int kDiameterEdit = 1632;
    static constexpr float kMinDiameter = 0.15f;
    static constexpr float kMaxDiameter = 1.0f;

    CCastRetentionBeadsDlg();
    ~CCastRetentionBeadsDlg() override = default;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    // "I" shows or hides the help lines.
    bool PreTranslateKey(unsigned key) override;

    void DrawOverlay() override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    void OnDrag(int x, int y, unsigned flags) override;
    void OnDragEnd(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;
    void OnTransformEnd(int x, int y) override;
    void CloseTool() override { OnCancel(); }
    void OnEscape(unsigned key, int repeat, unsigned flags) override { OnCancel(); }
    bool CanClose(int ask) override { return true; }

    // The drag transformation applied to the pattern, then the preview rebuilt.
    void UpdatePattern();
    void RotatePattern(int dx, int dy);
    void RebuildPreview();
    // A shift of the pattern by a world-space movement (turned into the aligned area's frame).
    void ShiftPattern(const float* from, const float* to);

    CObjTriMesh* m_pElement = nullptr;
    CObjPtCloud* m_pBorder = nullptr;
    float m_fDiameter = 0.4f;
    CObjTriMesh m_Preview;
    CObjTriMesh m_AreaPatch;
    bool m_bOverlay = true;
    int m_nDragState = 0;
    int m_LastCursor[2] = {0, 0};
    float m_LastPoint[3] = {0, 0, 0};
    float m_Origin[3] = {0, 0, 0};
    float m_Centre[3] = {0, 0, 0};
    float m_RowDir[3] = {1, 0, 0};
    float m_StepDir[3] = {0, 1, 0};
    CQNLQTrafo m_Drag;
    CCastRetentionArea m_Area;
    CObjTriMesh m_Aligned;

private:
    void ShowDiameter();
    void DeleteBorder();
    bool UnprojectCursor(int x, int y, float* point);
};
