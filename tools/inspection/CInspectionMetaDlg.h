#pragma once
// Tool dialog 379 "Inspection": the measured objects are brought onto the nominal ones in up to
// three steps. "Pre-Registration" collects pick pairs (SHIFT-picks on the measured objects,
// ENTER, then as many picks on the nominal objects) and pre-registers with them: one pair by
// the position and normal of the first pair, three or more by the pairs as fixed points.
// "Best-Fit Registration" refines the alignment. "Compare with Nominal" closes the dialog and
// opens the comparison with nominal (checking distance 5.0) on the latest copies. Each
// registration replaces the measured objects by moved copies and goes on with those.

#include <memory>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CInspectionMetaDlg : public CInteractionDlg {
public:
    enum {
        IDD = 379,
        IDC_PRE_REGISTRATION = 1388,
        IDC_BEST_FIT = 1389,
        IDC_COMPARE = 1390,
    };

    CInspectionMetaDlg();

    void OnButtonClicked(int id) override;
    bool PreTranslateKey(unsigned key) override;
    void PostNcDestroy() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnEscape(unsigned key, int repeat, unsigned flags) override;
    // ESC does not close this dialog; the document's close request does.
    void CloseTool() override { OnCancel(); }
    void DrawOverlay() override;

    void OnPreRegistration();
    void FinishMeasuredPicks();
    void OnBestFitRegistration();
    void OnCompareWithNominal();
    // After the last nominal pick: the pre-registration by the pick pairs.
    void RegisterPicks();

    std::vector<CQNLObject*> m_NominalObjects;
    std::vector<CQNLObject*> m_MeasuredObjects;
    // Pick i of the measured picks corresponds to pick i of the nominal picks.
    CObjPtCloud m_MeasuredPicks;
    CObjPtCloud m_NominalPicks;
    // 0 idle, 1 picking on the measured objects, 2 on the nominal objects.
    int m_nState = 0;
    bool m_bCompareRequested = false;

private:
    int PreRegisterFixedPoints();
    // The measured list becomes the last n objects of the document (the copies just added).
    void TakeLatestCopies();
    void EndPicking(bool redraw);
    void EnableButtons(bool enable);
    void UpdateViews();
};
