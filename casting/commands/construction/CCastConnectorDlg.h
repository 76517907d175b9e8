#pragma once
// "Connector" (template 602): a bar between two telescopic crowns (element kind 9). The user
// picks one point on each crown (SHIFT + LMB); the bar of elliptic section then joins the faces
// of the two crowns that look at each other. The picked points can be dragged to other places
// on the crowns; SHIFT + wheel or the area field set the section's area, X / Y + wheel its width
// and height, CTRL + wheel the transition at the crowns; "Adjust" lets the user drag the control
// points of both borders on the crowns and "Finish" ends that. A change whose rebuild fails is
// taken back once a connector was built. OK closes the tube's ends and subtracts the model.
//
// The object list it is opened with holds the crowns and, last, the model; picks land on the
// crowns only.

#include <string>
#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "casting/construction/CCastConnector.h"
#include "objects/CObjTriMesh.h"
#include "tools/curves/CQNLControlPointCorrection.h"

constexpr int IDC_CONNECTOR_AREA = 1765;
constexpr int IDC_CONNECTOR_ADJUST = 1626;
constexpr int IDC_CONNECTOR_FINISH = 1627;

class CCastConnectorDlg : public CCastConstructionDlg {
public:
    static constexpr int kPreviewColour = 0xFFE2A6;
    static constexpr float kMinRadius = 0.2f;
    static constexpr float kMaxRadius = 6.0f;
    static constexpr float kMaxRatio = 4.0f;
    static constexpr float kMinTransition = -0.1f;
    static constexpr float kMaxTransition = 1.5f;

    CCastConnectorDlg();
    ~CCastConnectorDlg() override;

    // ---- Dialog ------------------------------------------------------------------------------
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    // A typed area: the radii scaled to it (their ratio kept); an area whose radii would leave
    // 0.2 .. 6 mm, or text that is no number, is refused with the message naming the range.
    void OnEditFocusLost(int id) override;
    // DEL (control points in adjust mode), I (help), X and Y (held for the wheel).
    bool PreTranslateKey(unsigned key) override;
    void OnAdjust();
    void OnFinish();

    // ---- Element -------------------------------------------------------------------------------
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, int repeat, unsigned flags) override;
    // SHIFT: both radii, X / Y: one radius, CTRL: the transition, by delta / 2400 mm.
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;

    // ---- Own operations ------------------------------------------------------------------------
    int InitNew();
    // -1 when the record cannot be read, holds no two points, or a point lies farther than
    // 0.03 mm from every crown.
    int InitEdit();
    // The nearest crown hit by the ray under the cursor: its index and the hit point, and the
    // squared world length of 10 pixels there; false without a hit.
    bool PickOnCrowns(int x, int y, float* hit, int& crown, float& tolerance2);
    void UpdateHover(int x, int y);
    void DragPickedPoint(int x, int y);
    // Rebuilds the connector from the picked points into the emptied element: true on success.
    // With search, a section that does not fit at the picks is placed at the nearest place
    // where it fits at its size (CCastConnector::BuildNearPicks), and the status bar says so.
    bool Rebuild(bool search = false);
    // No connector: OK and "Adjust" disabled, picking on again (a new pick replaces one of
    // the two), the reason in the hint and the failed section drawn. With ask, the reason in
    // a message that offers the largest section that fits near the picks (Yes takes it, No
    // keeps the refusal), or says that none does.
    void Refuse(bool ask);
    // After a successful rebuild: OK and "Adjust" enabled once valid.
    void BecomeValid();
    // Why the last build gave no connector and where to pick instead (empty after a build).
    std::string FailureText() const;
    // The area pi rx ry into the field.
    void ShowArea();

    // ---- State ---------------------------------------------------------------------------------
    CCastConnector m_Connector;
    CQNLControlPointCorrection m_Editor1;
    CQNLControlPointCorrection m_Editor2;
    bool m_bClosing = false;
    bool m_bAdjust = false;
    bool m_bValid = false;
    bool m_bXHeld = false;
    bool m_bYHeld = false;
    bool m_bDragging = false;
    bool m_bDragRefused = false; // a drag gave no connector
    int m_nHovered = -1;
    int m_nSavedMouseMode = 0;

private:
    // The help lines and hint of a stage: 0 picking, 1 connector shown, 2 adjust mode.
    void ShowStage(int stage);
    // The crowns from the object list, the model off its end.
    void TakeObjects();
    CObjTriMesh* CrownOf(int point) const;
    void RebuildTubeFromBorders();
};

namespace CastConnectorTexts {
inline constexpr const char* kTitle = "Connector (Crowns)";
inline constexpr const char* kEditImpossible = "Editing not possible!\nPlease delete and create the element once again.";
} // namespace CastConnectorTexts
