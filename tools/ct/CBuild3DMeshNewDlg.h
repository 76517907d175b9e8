#pragma once
// Modal dialog 380 "Build 3D Mesh": the slice range, iso level, closing and subsampling of a CT
// stack's 3-D point cloud or mesh, and the two exclusive ways of meshing a large stack: reduced
// in blocks of triangles, or stored sequentially into a binary STL file. The caller sets the
// slice count (which fills the two combo boxes) and every value before each stack.

#include <string>

#include "tools/parameters/CQNLValueDlg.h"

class CBuild3DMeshNewDlg : public CQNLValueDlg {
public:
    enum {
        IDD = 380,
        IDC_KEEP_OLD_DATA = 1015,
        IDC_THRESHOLD = 1017,
        IDC_QUALITY = 1184,
        IDC_BLOCK_SIZE = 1185,
        IDC_BUFFER_SIZE = 1189,
        IDC_FROM = 1243,
        IDC_TO = 1244,
        IDC_SKIP_XY = 1394,
        IDC_CLOSED_XY = 1395,
        IDC_SKIP_Z = 1396,
        IDC_CLOSED_Z = 1397,
        IDC_BROWSE = 1422,
        IDC_REDUCTION = 1423,
        IDC_TOLERANCE = 1424,
        IDC_MAX_SIDE = 1425,
        IDC_SEQUENTIAL = 1426,
        IDC_FILE_NAME = 1427,
    };

    CBuild3DMeshNewDlg();

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nSliceCount = 0;
    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nKeepOldData = 0;
    float m_fThreshold = 0;
    int m_nClosedXY = 0;
    int m_nClosedZ = 0;
    int m_nSkipXY = 0;
    int m_nSkipZ = 0;
    int m_nBlockSize = 0;
    int m_nBufferSize = 0;
    int m_nReduction = 0;
    int m_nSequential = 0;
    std::string m_FileName;
    // The start folder of "Browse" (the data folder).
    std::string m_DataFolder;
    float m_fTolerance = 0;
    float m_fMaxSideLength = 0;
    float m_fQuality = 0;

private:
    // Enables the controls of each group exactly when its check is set.
    void EnableGroups();
    // A checked group unchecks the other one.
    void OnGroupChecked(int checked, int other);
    void OnBrowse();
};
