#pragma once
// Modal dialog 437 "Reduce Noise": the artifact filter (sample radius 1557 and maximum distance
// 1558 in mm, "Keep Normals:" 1561, "Keep Confidence:" 1562), the cylinder sampling (radius 1559
// and length 1560 in mm), the smooth sampling radius (1563) and the smoothing search radius (1565),
// both multiples of the average point distance, iterations (1566) and limit (1567, mm), the normal
// difference (1568, degrees) and "Keep old data" (1015). The members start with the values the
// commands open it with; an opener may set others.

#include "tools/parameters/CQNLValueDlg.h"

class CEditReduceNoiseDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 437,
        IDC_SAMPLE_RADIUS = 1557,
        IDC_MAX_DISTANCE = 1558,
        IDC_KEEP_NORMALS = 1561,
        IDC_KEEP_CONFIDENCE = 1562,
        IDC_CYLINDER_RADIUS = 1559,
        IDC_CYLINDER_LENGTH = 1560,
        IDC_SMOOTH_SAMPLE_RADIUS = 1563,
        IDC_SEARCH_RADIUS = 1565,
        IDC_ITERATIONS = 1566,
        IDC_LIMIT = 1567,
        IDC_NRV_DIFFERENCE = 1568,
        IDC_KEEP_OLD_DATA = 1015,
    };

    CEditReduceNoiseDlg();

    float m_fSampleRadius = 0.2f;
    float m_fMaxDistance = 0.08f;
    int m_nKeepNormals = 0;
    int m_nKeepConfidence = 0;
    float m_fCylinderRadius = 0.05f;
    float m_fCylinderLength = 0.15f;
    float m_fSmoothSampleRadius = 1.0f;
    float m_fSearchRadius = 3.0f;
    int m_nIterations = 10;
    float m_fLimit = 0.05f;
    float m_fNrvDifference = 60.0f;
    int m_nKeepOldData = 0;
};
