#pragma once
// The Improve Model tool (command 33668, template 543, modeless beside the view). Its steps:
// - "Pick Complete Crown": SHIFT picks on crowns of "WorkModel" that are complete; ENTER stores
//   them as the hidden point list "SegInfoCld".
// - "Complete Primary Crown" / "Complete Adjacent Teeth": a separate scan is imported
//   ("PrimCrowns" / "AdjacentTeeth"), points are picked on it, ENTER, the corresponding points on
//   the working model; the scan is registered at the last of them and ENTER merges it into the
//   working model (one undo step "Improve Working Model"; primary crowns also leave their
//   model picks as "SegInfoCld").
// - "Add Gingiva Mask" imports the mask as "GingivaMask"; "Set Crown Extensions" edits the crown
//   settings.
// ESC aborts the running step; the imported scan is a temporary object, deleted when the step
// ends (merged, failed or aborted) or the tool closes.

#include <string>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CCastImproveModelDlg : public CInteractionDlg {
public:
    enum {
        IDD = 543,
        IDC_GINGIVA_MASK = 1626,
        IDC_PRIMARY_CROWN = 1627,
        IDC_ADJACENT_TEETH = 1628,
        IDC_PICK_CROWN = 1629,
        IDC_CROWN_EXTENSIONS = 1630
    };
    // 0 idle, 1 first picks, 2 model picks, 3 registered and waiting for ENTER.
    enum { kIdle = 0, kFirstPicks = 1, kModelPicks = 2, kRegistered = 3 };
    // 0 primary crowns, 1 adjacent teeth, 2 pick complete crown.
    enum { kPrimaryCrowns = 0, kAdjacentTeeth = 1, kCompleteCrown = 2 };

    CCastImproveModelDlg();

    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;
    // Enter and Esc in the dialog window work as in the view.
    void OnDialogKey(unsigned key) override;
    void PostNcDestroy() override;

    // Element operations.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnEscape(unsigned key, int repeat, unsigned flags) override;

    // The steps the buttons and keys run.
    void AddGingivaMask();
    void StartScanStep(int mode);
    void StartCompleteCrown();
    void SetCrownExtensions();
    void OnEnter();
    void AbortStep();

    int m_nState = kIdle;
    int m_nMode = kPrimaryCrowns;
    CObjPtCloud m_FirstPicks;
    CObjPtCloud m_ModelPicks;
    CObjPtCloud m_SavedModelPicks;
    CObjTriMesh* m_pModel = nullptr;
    CObjTriMesh* m_pScan = nullptr;
    // Whether the registration of the current scan failed (ENTER then merges nothing).
    bool m_bMatchingFailed = false;

private:
    void EnableStepButtons(bool enable);
    // The first picks begin on the pickable mesh (the working model saved, dimmed when asked),
    // with the view picking and the hint shown.
    void StartFirstPicks(int mode, CObjTriMesh* pickable, bool dimModel, const char* hint);
    void SetHint(const std::string& text);
    // Saves the object's colour and display mode, then dims it (each channel / 3) and shows it
    // transparent (mode 11) when asked.
    void SaveLook(CObjTriMesh* mesh, bool dim);
    void RestoreLook(CObjTriMesh* mesh);
    // The scan object leaves the document for good.
    void DeleteScan();
    // The picks as the hidden "SegInfoCld" beside the source (kept), replacing an older one
    // within the current undo step.
    void StoreCrownPositions(const CObjPtCloud& picks, CQNLObject* source);
    // The view's picking ends (redrawn or not).
    void EndPicking(bool redraw);

    int m_nSavedColour = 0;
    int m_nSavedDisplayMode = 0;
};

// Opens the tool for command 33668.
void RegisterImproveModelTool();
