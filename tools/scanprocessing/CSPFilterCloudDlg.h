#pragma once
// Modal dialog 478 "Filter Cloud" of the scan processing: four optional filter stages, each
// switched by its "Enable Funktion:" box, whose fields are enabled only with the stage. The
// cylinder variants of space sampling and smoothing need point normals: without them (the
// opener's m_bNormals) their "Use Cylinder:" boxes and cylinder lengths stay disabled. After
// OK the opener reads the stage arguments from the *Arg functions (a stage that is off gives
// -1, its iterations 0). All lengths in mm.

#include "tools/parameters/CQNLValueDlg.h"

class CSPFilterCloudDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 478,
        IDC_OUTLIERS_ON = 1005,
        IDC_SPACE_ON = 1006,
        IDC_MEDIAN_ON = 1007,
        IDC_SPACE_CYLINDER = 1008,
        IDC_SMOOTH_ON = 1009,
        IDC_SMOOTH_CYLINDER = 1010,
        IDC_SPACE_RADIUS = 1610,
        IDC_MEDIAN_RADIUS = 1611,
        IDC_GROW_RADIUS = 1612,
        IDC_NUM_POINTS = 1613,
        IDC_SMOOTH_RADIUS = 1614,
        IDC_SMOOTH_CYL_LENGTH = 1615,
        IDC_ITERATIONS = 1616,
        IDC_MAX_DEVIATION = 1617,
        IDC_SPACE_CYL_LENGTH = 1620,
        IDC_KEEP_OLD_DATA = 1087,
    };

    CSPFilterCloudDlg();

    bool OnInitDialog() override;

    // The arguments of the filter after OK.
    float GrowRadiusArg() const { return m_nRemoveOutliers ? m_fGrowRadius : -1.0f; }
    float SpaceRadiusArg() const { return m_nSpaceSampling ? m_fSpaceRadius : -1.0f; }
    float SpaceCylinderArg() const { return m_nSpaceCylinder && m_bNormals ? m_fSpaceCylLength : -1.0f; }
    float SmoothCylinderArg() const { return m_nSmoothCylinder && m_bNormals ? m_fSmoothCylLength : -1.0f; }
    int IterationsArg() const { return m_nSmoothing ? m_nIterations : 0; }
    float MedianRadiusArg() const { return m_nMedianSampling ? m_fMedianRadius : -1.0f; }

    int m_nRemoveOutliers = 0;
    float m_fGrowRadius = 0.15f;
    int m_nNumPoints = 1000;
    int m_nSpaceSampling = 0;
    float m_fSpaceRadius = 0.05f;
    float m_fSpaceCylLength = 0.2f;
    int m_nSpaceCylinder = 1;
    int m_nSmoothing = 0;
    float m_fSmoothRadius = 0.05f;
    float m_fSmoothCylLength = 0.2f;
    int m_nSmoothCylinder = 1;
    int m_nIterations = 3;
    float m_fMaxDeviation = 0.05f;
    int m_nMedianSampling = 1;
    float m_fMedianRadius = 0.1f;
    int m_nKeepOldData = 0;
    bool m_bNormals = false;

private:
    // The enabled state of every field from the boxes as they are checked now.
    void UpdateStates();
    // One stage with a cylinder variant: its own fields follow the stage; the cylinder box
    // needs normals and the stage, the length also needs the cylinder box.
    void UpdateCylinderStage(int stageId, std::initializer_list<int> fields, int cylinderId, int lengthId);
};
