#pragma once
// Modal dialog 439 "Smoothing" of the general smoothing: search radius (edit 1567, a multiple
// of the average point distance or edge length), iterations (1568), limit in mm (1570), the
// checks "Non-Shrinking" (1576), "Along Normals" (1577), "Topology Check" (1578) and "Keep old
// data" (1087), and two radio choices: "Average" (1574) or "Median" (1575), and for meshes the
// neighbours "Radius" (1579) or "Edge" (1580) in the group 1581. Without a mesh in the
// selection (m_bHasMesh 0) "Topology Check" and the whole neighbour choice are disabled; the
// edge flag is still read back. The opener sets the members; they are read back after IDOK.

#include "tools/parameters/CQNLValueDlg.h"

class CSmoothMetaDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 439,
        IDC_SEARCH_RADIUS = 1567,
        IDC_ITERATIONS = 1568,
        IDC_LIMIT = 1570,
        IDC_ALGORITHM = 1573,
        IDC_AVERAGE = 1574,
        IDC_MEDIAN = 1575,
        IDC_NON_SHRINKING = 1576,
        IDC_ALONG_NORMALS = 1577,
        IDC_TOPOLOGY_CHECK = 1578,
        IDC_RADIUS = 1579,
        IDC_EDGE = 1580,
        IDC_NEIGHBORS = 1581,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CSmoothMetaDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    float m_fSearchRadius = 3.0f;
    int m_nIterations = 10;
    float m_fLimit = 0.05f;
    int m_nNonShrinking = 1;
    int m_nAlongNormals = 1;
    int m_nTopologyCheck = 0;
    int m_nKeepOldData = 0;
    unsigned char m_bHasMesh = 1;
    unsigned char m_bMedian = 0;
    unsigned char m_bEdge = 1;
};
