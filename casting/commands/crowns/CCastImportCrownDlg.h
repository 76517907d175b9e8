#pragma once
// "Inner Spacing" (template 264) of Import Crown: the imported crown (already in the document as
// "Telescopic Crown", transparent, under the step "Import Crown") is seated on the preparation
// with one pick (SHIFT + LMB), which also splits the model at the crown's margin and shows the
// two zone lines with their area limits and the four spacings. OK builds the inner spacing
// surface and keeps it as the crown's hidden "GapNoGo"; "Skip" (and Enter before any pick) keeps
// the crown where it is with a "GapNoGo" from its fitting surface; ESC before the pick removes
// the crown. The window is created hidden and shows after a pick.

#include <string>

#include "app/view/CInteractionDlg.h"
#include "casting/crowns/CCastTelCrown.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/CrownDialogIds.h"
#include "tools/curves/CQNLControlPointCorrection.h"

class CCastImportCrownDlg : public CInteractionDlg {
public:
    static constexpr float kOcclusalRange = 1.5f;
    static constexpr int kSliderSteps = 30;

    CCastImportCrownDlg();
    ~CCastImportCrownDlg() override;

    // ---- Dialog ------------------------------------------------------------------------------
    void OnOK() override;
    // "Skip" and the close box: no zone lines, then SkipAlignment.
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    void OnSliderMoved(int id, int pos) override;
    // Enter, ESC and DEL (consumed); the other keys go to the base.
    bool PreTranslateKey(unsigned key) override;

    // ---- Element -------------------------------------------------------------------------------
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnEscape(unsigned key, int repeat, unsigned flags) override { PreTranslateKey(VK_ESCAPE_KEY); }

    // ---- Own operations ------------------------------------------------------------------------
    // The crown seated at the picked point of the model; the margin line filled. 0 / -1.
    int AlignCrown(CObjTriMesh* model, const float* picked, CObjPtCloud* margin);
    // Without zone lines: "GapNoGo" from the crown's fitting surface (when it has one border
    // ring), then the window closes keeping the crown.
    void SkipAlignment();
    // "GapNoGo" from the source surface, hidden in "Defined", recorded in the step and linked
    // to the crown. False (nothing added) when the body cannot be made.
    bool AddGapNoGo(CObjTriMesh* source);
    // The lateral (zone line 2) or occlusal (zone line 1) limit taken, its zone line recomputed
    // and the field (showText) or the slider set to it. A value the zone line cannot be moved
    // to changes nothing (the line keeps its course) and gives false.
    bool SetLimit(bool lateral, float value, bool showText);
    // Whether the lateral (zone line 2) or occlusal (zone line 1) limit's line can be moved to
    // the value, tried on a copy; true while the zone lines do not exist.
    bool LimitTakes(bool lateral, float value);

    // ---- State ---------------------------------------------------------------------------------
    CObjTriMesh* m_pCrown = nullptr;
    CCastTelCrown m_TelCrown;
    // The document's "PL", "ZoneLine1" and "ZoneLine2" while the zone lines exist.
    CObjPtCloud* m_pMarginLine = nullptr;
    CObjPtCloud* m_pZoneLine1 = nullptr;
    CObjPtCloud* m_pZoneLine2 = nullptr;
    CObjPtCloud m_SavedOcclusalLine;
    CObjTriMesh m_UpperMesh;
    float m_fLateralLimit = 0;
    float m_fLateralMax = 0;
    float m_fOcclusalLimit = 0;
    CQNLControlPointCorrection m_Editor1;
    CQNLControlPointCorrection m_Editor2;
    int m_nHighlight1 = -1;
    int m_nHighlight2 = -1;
    bool m_bKeepCrown = true;
    bool m_bZoneLinesDefined = false;
    float m_SavedRotationPoint[3] = {0, 0, 0};

private:
    static constexpr unsigned VK_ESCAPE_KEY = 0x1B;
    // "PL", "ZoneLine1" or "ZoneLine2" added to the document.
    CObjPtCloud* AddLine(const CObjPtCloud& line, const std::string& name, int colour);
    void SetStatus(const std::string& pane0);
    // A limit's field, slider, value, range and the line it is offset from, its zone line and
    // editor.
    struct AreaLimit {
        int fieldId;
        int sliderId;
        float* value;
        float low;
        float high;
        CObjPtCloud* reference;
        CObjPtCloud* line;
        CQNLControlPointCorrection* editor;
    };
    AreaLimit Limit(bool lateral);
    int SliderPosition(bool lateral, float value) const;
    void UpdateViews();
};
