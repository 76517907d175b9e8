#pragma once
// Tool dialog 204 "Match Pointclouds": matches the candidates onto each other at once, the one
// chosen in "Select Fixed Cloud" (also by SHIFT-pick) held fixed. The dispatcher chooses clouds
// or meshes and single or multiple projections. "Fix Rotations:" freezes the three rotations of
// every candidate (registration parameter mask 0x38). OK runs the matching once the window is
// gone; Cancel runs nothing.

#include "tools/inspection/CRegistrationListDlg.h"

class CUniMatchDlg : public CRegistrationListDlg {
public:
    enum { IDD = 204, IDC_HOPPE_RADIUS = 1090, IDC_FIX_ROTATIONS = 1364 };
    static constexpr int kRotationsFrozen = 0x38;
    // The messages of a matching that moved nothing.
    static constexpr const char* kTooFewText = "Choose at least two objects to match.";
    static constexpr const char* kNoOverlapText =
        "The objects do not overlap: no two of them share an area to match on. Nothing was moved.";
    static constexpr const char* kFailedText = "The matching failed. Nothing was moved.";

    CUniMatchDlg() : CRegistrationListDlg(IDD, false) {}

    void SetCandidateObjects(const std::vector<CQNLObject*>& candidates) { m_ListObjects = candidates; }

    // The position in the candidate list of the object the selected list entry carries (0 when
    // nothing is selected).
    int FixedCloudIndex() const;

    bool OnInitDialog() override;
    void OnOK() override;
    void PostNcDestroy() override;

    bool m_bSingleProjections = false;
    bool m_bMeshes = false;
    int m_nFixedCloud = 0;
    float m_fHoppeRadius = 3.5f;
    float m_fSearchRadiusFactor = 10.0f;
    int m_nSamplePoints = 500;
    int m_nPrecision = 1;
    int m_nOverlapMinimum = 10;
};
