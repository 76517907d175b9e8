#pragma once
// The lower-jaw retention area dialog (template 506): the ridge line is drawn on the outer
// surface of the retention offset ("RetentionOffsetIP"), and a chain of retention rings follows
// it (rebuilt on every change of the line or of a size: fields, or the wheel with SHIFT, X or
// Y held). In stop mode ("Add Stops" .. ESC / "Finish") clicks place stops under a circle
// outline whose radius the wheel changes. OK unites the rings and stops, subtracts the model
// and stores "RetentionArea" with its partner "RetentionOffset" (construction record kind 6).
//
// Every OK starts from the retention offset body as it was when the dialog opened, so a failed
// attempt leaves nothing behind and a retry cuts the stops' room out only once.

#include <string>
#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "casting/construction/CCastRetentionAreaLJ.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/curves/CQNLControlPointCorrection.h"

class CPreplineDlg;

constexpr int IDC_RETLJ_X = 1632;
constexpr int IDC_RETLJ_Y = 1633;
constexpr int IDC_RETLJ_HOLE = 1641;
constexpr int IDC_RETLJ_DEFINE = 1626;
constexpr int IDC_RETLJ_ADD_STOPS = 1627;
constexpr int IDC_RETLJ_FINISH = 3;

class CCastRetentionAreaLJDlg : public CCastConstructionDlg {
public:
    static constexpr float kMinHalf = 0.1f, kMaxHalf = 10.0f;
    static constexpr float kMinWheelHalf = 0.2f, kMaxWheelHalf = 2.5f;
    static constexpr float kMinStopScale = 0.5f, kMaxStopScale = 2.5f;

    CCastRetentionAreaLJDlg();
    ~CCastRetentionAreaLJDlg() override;

    // ---- Dialog ------------------------------------------------------------------------------
    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    // The size fields: a half below 0.1 or above 10 (or no number) is refused and the field
    // shows the current value again; only while the line is defined.
    void OnEditFocusLost(int id) override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateKey(unsigned key) override;
    void PostNcDestroy() override;
    // The wheel over the dialog window goes to the element's wheel handling (no camera zoom).
    bool OnDialogWheel(unsigned flags, int delta, int screenX, int screenY) override
    {
        OnMouseWheel(flags, delta, screenX, screenY);
        return true;
    }

    int InitNewElement();
    // The ring's half size across (x) a new area starts with.
    static float StartHalfX(const CQNLApp* app);
    // The border and the ridge line must have room for one ring of the lattice (2 x half across):
    // the refusals of a border or a ridge line too small for it.
    static std::string BorderRefusal(const std::vector<CQNLPt>& border, float halfX);
    static std::string RidgeRefusal(const std::vector<CQNLPt>& ridge, float halfX);
    int InitEditElement();
    // The offset surface = the upper surface of "RetentionOffsetIP" (its first scan-id
    // triangles), with edges and search grid.
    void PrepareOffsetSurface();

    // ---- Curve protocol ------------------------------------------------------------------------
    void OnLineChanged(CObjPtCloud* curve, int index) override;
    void OnLineDefined(int mode, bool accepted) override;
    void OnDefine();

    // ---- Stops ----------------------------------------------------------------------------------
    void EnterStopMode();
    // ESC or "Finish" in stop mode.
    void OnEscape(unsigned key, int repeat, unsigned flags) override;
    // The stop pose from the offset surface under the cursor; false for a miss or a back face.
    bool PickOffsetSurface(int x, int y);
    // The stop outline: a circle of the stop scale in the tangent plane at the pose.
    void PlaceStopOutline();
    // A stop body under the outline: its top 0.1 beyond the farthest hit of the outline's rays
    // along the normal, reaching the element's offset + 1 down.
    void AddStop();

    // ---- Element side ---------------------------------------------------------------------------
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, int repeat, unsigned flags) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;
    void DrawOverlay() override;
    void DrawInScene() override;

    // ---- State ---------------------------------------------------------------------------------
    CObjTriMesh m_OffsetSurface;
    // "RetentionOffsetIP" as the dialog found (or restored) it: every OK starts from it.
    CObjTriMesh m_UntouchedOffset;
    CObjPtCloud m_Ridge;
    float m_fA = 0.8f, m_fB = 0.8f, m_fC = 1.4f;
    // The retention offset of this element (the stops reach it + 1 down).
    float m_fOffset = 0.5f;
    bool m_bXHeld = false, m_bYHeld = false;
    CCastRetentionAreaLJ m_Lattice;
    bool m_bLineDefined = false;
    bool m_bStopMode = false;
    int m_nSavedOffsetDisplayMode = 0;
    CQNLPt m_StopPose;
    int m_nStopPickState = -1;
    float m_fStopScale = 0.8f;
    CObjPtCloud m_StopOutline;
    std::vector<CObjTriMesh> m_Stops;
    CQNLControlPointCorrection m_ControlPoints;
    bool m_bEditorActive = false;
    int m_nHighlight = -1;
    CPreplineDlg* m_pCurveDialog = nullptr;

private:
    void ShowSizes();
    // a += s within [lo, hi] and its field shows 2a.
    void StepSize(float& half, float s, int id);
    void DeleteOperation();
    CObjTriMesh* OffsetBody() const;
    void SetLineHelp();
};

namespace CastRetentionLJTexts {
inline constexpr const char* kLineHint = "SHIFT + Wheel to zoom pattern, mouse to transform view";
inline constexpr const char* kStopHint = "LMB to pick, Wheel to zoom stop, SHIFT + Mouse to transform view, ESC to finish";
} // namespace CastRetentionLJTexts
