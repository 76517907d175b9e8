#pragma once
// Modal dialog 479 "Filter Mesh" of the scan processing: the Laplace filter (iterations, largest
// movement in mm), the spike filter (angle in degrees) and the removal of small parts (smallest
// part in triangles, or only the largest part kept), each switched by its "Enable Funktion:"
// box. After OK the opener reads the filter's arguments from the *Arg functions.

#include "tools/parameters/CQNLValueDlg.h"

class CSPFilterMeshDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 479,
        IDC_LAPLACE_ON = 1005,
        IDC_SPIKE_ON = 1006,
        IDC_SMALL_PARTS_ON = 1007,
        IDC_KEEP_LARGEST = 1008,
        IDC_ITERATIONS = 1614,
        IDC_MAX_DEVIATION = 1615,
        IDC_ANGLE = 1616,
        IDC_MIN_PARTSIZE = 1617,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CSPFilterMeshDlg();

    bool OnInitDialog() override;

    // Iterations when the Laplace filter is on, else 0.
    int IterationsArg() const { return m_nLaplace ? m_nIterations : 0; }
    // The spike angle in radians when the spike filter is on, else -1.
    float SpikeAngleArg() const;
    // -2 with the stage off, -1 for "only the largest part", else the smallest part size.
    int SmallPartsArg() const { return !m_nSmallParts ? -2 : m_nKeepLargest ? -1 : m_nMinPartSize; }

    int m_nLaplace = 1;
    int m_nIterations = 3;
    float m_fMaxDeviation = 0.01f;
    int m_nSpike = 0;
    float m_fAngle = 65.0f;
    int m_nSmallParts = 1;
    int m_nMinPartSize = 1000;
    int m_nKeepLargest = 1;
    int m_nKeepOldData = 0;

private:
    void UpdateStates();
};
