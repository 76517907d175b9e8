#pragma once
// Repair Mesh (template 472): analyses a working copy of a mesh for eight kinds of defect and
// draws the copy with the marked triangles (findings grown by "Enlarge Region" rings) in red.
// Each kind has a check box and a count; "Apply" repairs the checked kinds and analyses again;
// "More >>" shows the limits. The source is hidden while the tool is open; OK adds the copy
// as "Repaired" under the undo step "Repair Mesh", any other closing drops it.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshops/repair/CQNLRepairMesh.h"

class CObjTriMesh;

class CRepairMeshDlg : public CInteractionDlg {
public:
    enum {
        IDD = 472, IDC_MORE = 1316, IDC_ADVANCED_GROUP = 1317, IDC_APPLY = 1611,
        IDC_COMPONENT_LIMIT = 1612, IDC_HOLE_LIMIT = 1613, IDC_ENLARGE = 1614, IDC_SPIKE_ANGLE = 1620,
        IDC_KEEP_OLD_DATA = 1087
    };
    // Check box and count label of kinds 1 to 8.
    static constexpr int kCheckIds[8] = {1600, 1602, 1604, 1008, 1009, 1010, 1011, 1013};
    static constexpr int kCountIds[8] = {1601, 1603, 1605, 1606, 1607, 1608, 1609, 1610};

    CRepairMeshDlg();
    ~CRepairMeshDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    // The working copy, its marked triangles red, the others grey.
    void DrawOverlay() override;

    void OnToggleFinding(int kind);
    void OnEnlargeRegionChanged();
    void OnMoreLess();
    void CollapseAdvancedSettings();
    void ExpandAdvancedSettings();
    void OnApply();

    CObjTriMesh* m_pSource = nullptr;
    // Owned by the dialog until OK hands it to the document.
    CObjTriMesh* m_pWorkingCopy = nullptr;
    CQNLRepairMesh m_Repair;
    std::vector<int> m_Marked;
    int m_nRings = 3;
    bool m_bAdvancedShown = false;
    bool m_bAccepted = false;
    bool m_bAnalysed = false;
    int m_nKeepOldData = 0;

private:
    struct Limits {
        float componentArea, holeLength, spikeAngle;
    };
    // The limits from their fields; a field without a number gives its start value.
    Limits ReadLimits() const;
    int ReadRings() const;
    void AnalyseAll();
    void MarkFindings(int rings);
    void EnableAdvanced(bool enable);

    Limits m_StartLimits{0, 0, 65};
    int m_nSourceVisible = 1;
    int m_WindowRect[4] = {0, 0, 0, 0};
    int m_nCollapsedHeight = 0;
};
