#pragma once
// The frame the best-fit and matching dialogs share: main edits, the "More >>" fold of the
// "Advanced Parameters" group, and an object list with its filter ("Ignore Hidden Objects",
// "Show:" by category) whose selected entries are highlighted in the views and which the user
// can also fill by SHIFT-picking in the view. OK reads the parameters and closes; the operation
// runs once the window is gone.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "tools/inspection/AdvancedFold.h"

class CRegistrationListDlg : public CInteractionDlg {
public:
    enum {
        IDC_SEARCH_RADIUS = 1093,
        IDC_MORE = 1316,
        IDC_ADVANCED = 1317,
        IDC_SAMPLE_POINTS = 1089,
        IDC_OVERLAP = 1094,
        IDC_THIRD = 1190, // "Max Iterations:" / "Precision:"
        IDC_LIST_GROUP = 1325,
        IDC_LIST = 1138,
        IDC_FILTER_GROUP = 1326,
        IDC_IGNORE_HIDDEN = 1019,
        IDC_SHOW_LABEL = 1327,
        IDC_SHOW = 1306,
    };

    // The "Show:" category of an object kind (1 point clouds ... 6 CT image stacks; 0 any).
    static bool IsOfCategory(int type, int category);
    // A count typed into an edit: its leading decimal digits (a leading zero does not make it
    // octal), 0 when it does not start with a digit.
    static int ReadCount(const std::string& text);

    void OnButtonClicked(int id) override;
    void OnSelectionChanged(int id) override;
    void OnCancel() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;

    // The objects the list is filled from.
    std::vector<CQNLObject*> m_ListObjects;
    bool m_bOK = false;

protected:
    CRegistrationListDlg(int templateId, bool multipleSelection);

    // Records the fold (the full height cut at listEndId's top when not 0), folds it, fills the
    // filter and the list.
    void SetUpFrame(int listEndId);
    void ShowAdvanced(bool expanded);
    void FillShowFilter();
    void FillObjectList();
    void RefreshHighlight();
    // The ids of the selected entries, in list order.
    std::vector<int> SelectedIds() const;
    // The float of an edit; false (after the number message, the edit focused) when it holds
    // none.
    bool ReadFloat(int id, float& value);
    void ClearHighlight();

    // Whether the object-list part may be used (the best fit cuts it off in some cases).
    bool m_bListEnabled = true;
    CQNLAdvancedFold m_Fold;

private:
    bool m_bMultiple;
};
