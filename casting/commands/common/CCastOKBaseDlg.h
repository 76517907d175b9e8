#pragma once
// The upper base dialog (template 496): the model surface inside the border the user drew
// ("OKBaseBorder") is shown as a transparent preview; the border is reshaped by control points,
// a skeleton hole can be cut out of it ("Skeletonize" draws "OKBaseSkelBorder"), enhancement
// lines ("OKBaseEnhanceLine") make the plate thicker along them, fading to nothing at half the
// enhancement width; OK builds the plate with its texture and stores it as "Upper Base"
// (construction record kind 7).
//
// The preview's vertex states show the enhancement weights (state / 1000); the three weight
// vectors run index by index with the preview's vertices.

#include <string>
#include <vector>

#include "casting/commands/common/CCastConstructionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/curves/CQNLControlPointCorrection.h"

class CPreplineDlg;

constexpr int IDC_OKBASE_TEXTURE = 1373;
constexpr int IDC_OKBASE_THICKNESS = 1631;
constexpr int IDC_OKBASE_SKELETONIZE = 1626;
constexpr int IDC_OKBASE_CLEAR_SKELETON = 1768;
constexpr int IDC_OKBASE_ENHANCE_THICKNESS = 1633;
constexpr int IDC_OKBASE_ENHANCE_WIDTH = 1634;
constexpr int IDC_OKBASE_START_ENHANCEMENT = 1627;
constexpr int IDC_OKBASE_CLEAR_ENHANCEMENT = 1769;

class CCastOKBaseDlg : public CCastConstructionDlg {
public:
    // The preview floats this far above the patch.
    static constexpr float kPreviewLift = 0.05f;
    static constexpr int kPreviewColour = 0xFFC0C0;

    CCastOKBaseDlg();
    ~CCastOKBaseDlg() override;

    // ---- Dialog ------------------------------------------------------------------------------
    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateKey(unsigned key) override;
    void PostNcDestroy() override;

    // The thickness a new base starts with (the stored default, else the peek or plain one).
    static float StartThickness(const CQNLApp* app);
    // The base must be at least twice as wide as it is thick: the refusal of a border too small.
    static std::string BorderRefusal(const std::vector<CQNLPt>& border, float thickness);

    // New element: defaults, the patch cut inside "OKBaseBorder", the preview; -1 when the cut
    // failed. Edit: the record of the edited element, which is edit-locked (out of the name
    // searches) until the dialog closes; -1 when it cannot be read.
    int InitNewElement();
    int InitEditElement();
    // Preview = the patch lifted along its normals, states and the three vectors zero.
    void InitPreview();
    // The preview again after the patch changed, keeping the weights of every vertex that
    // moved less than 0.02 mm.
    void RebuildPreview();

    void OnSkeletonize();
    void OnStartEnhancement();
    void OnClearSkeleton();
    void OnClearEnhancement();

    // ---- Curve protocol ------------------------------------------------------------------------
    // Weights of the enhancement line being drawn: 1 on the line, 3f^2 - 2f^3 with
    // f = (half - d) / half within half the width, 0 beyond.
    void OnLineChanged(CObjPtCloud* curve, int index) override;
    void OnLineDefined(int mode, bool accepted) override;

    // ---- Element side ---------------------------------------------------------------------------
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void DrawOverlay() override;

    // ---- State ---------------------------------------------------------------------------------
    CObjPtCloud* m_pBorder = nullptr;
    CObjTriMesh m_Patch;
    // The preview (the document's while the dialog is open).
    CObjTriMesh* m_pPreview = nullptr;
    std::vector<float> m_LineWeights;
    std::vector<float> m_AccumulatedWeights;
    std::vector<float> m_ExtraThickness;
    CQNLControlPointCorrection m_ControlPoints;
    bool m_bEditorActive = false;
    // The curve-definition dialog while it draws for this dialog.
    CPreplineDlg* m_pCurveDialog = nullptr;

private:
    // The patch cut again from the model inside the border (and the skeleton when there is
    // one); false with the message when a cut failed.
    bool RecutPatch();
    // Every preview state = 1000 x the larger of the line and the accumulated weight.
    void ShowWeights(const std::vector<float>& line);
    CObjPtCloud* FindLine(const char* name) const;
    void DeleteLine(const char* name);
    void AddPreviewToDocument();
};

// Texts of the upper base dialog.
namespace CastOKBaseTexts {
inline constexpr const char* kDefineFailed = "Error defining upper base!";
inline constexpr const char* kSkeletonFailed = "Error skeletonizing upper base!";
inline constexpr const char* kTitle = "Upper Base";
} // namespace CastOKBaseTexts
