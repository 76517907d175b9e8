#pragma once
// Object Information (command 32825, CTRL+I; template 329 "Object Information"): a modeless
// tool with a read-only text pane above a list of the document's objects. On opening the pane
// shows the order's data and the number of objects per category; choosing an object in the
// list, or picking it in a view with SHIFT and the left button, shows its description and
// bounding box and highlights it, and with "Show Single Objects" only that object is shown.
// Closing gives every object the visibility it had when the dialog opened. The pane's lines
// also go to the log, except the order's personal data (patient, dentist, technician and
// comment), which the pane shows but the plain-text log does not keep.
//
// A right-button release over the list offers the context menu of the current entry:
// "Color" (33182), "Pixelsize" (33183) and "Rename" (33184, the rename dialog 365).
//
// The dialog owns itself: the opener creates it with new, sets the candidates and calls Create.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"

class CObjInformationDlg : public CInteractionDlg {
public:
    CObjInformationDlg();

    // The candidates: every object of the document at opening, in list order.
    void SetCandidates(const std::vector<CQNLObject*>& candidates);

    // Filter part hidden, opening text, visibility saved, list filled.
    bool OnInitDialog() override;
    // Highlight cleared, the saved visibility back, then the dialog deletes itself.
    void PostNcDestroy() override;
    // A pick of a listed object chooses its entry.
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    // The context menu of the current entry (commands 33182 to 33184).
    void OnListRButtonUp(unsigned flags, int x, int y) override;
    void OnListRightButtonUp(int id) override;

    // Steps.
    void FillTypeFilter();
    void FillList();
    void ShowOrderInfo();
    void ShowObjectInfo(CQNLObject* object);
    void OnSelectionChange();
    void OnShowSingleObjects();
    // Appends to the pane (and to the log unless it is personal data).
    void AppendText(const std::string& text, bool log = true);
    // The context commands on the chosen objects; each updates all views.
    void RunContextCommand(int command);

    const std::string& GetPaneText() const { return m_PaneText; }
    int GetTypeFilter() const { return m_nTypeFilter; }
    bool IsFilterShown() const { return m_bFilterShown; }
    const std::vector<CQNLObject*>& GetChosenObjects() const { return m_ChosenObjects; }
    // The listed objects still in the document, in list order.
    std::vector<CQNLObject*> GetListedObjects() const;

private:
    void ShowFilter(bool show);
    CQNLObject* CurrentObject() const;

    int m_FullHeight = 0;
    int m_nCollapsedHeight = 0;
    bool m_bFilterShown = true;
    int m_nTypeFilter = 0;
    std::vector<int> m_CandidateIds;
    std::string m_PaneText;
    std::vector<CQNLObject*> m_ChosenObjects;
    std::vector<int> m_SavedVisibility;
};
