#pragma once
// Tool dialog 369 "Re-Scan" of the Velt module: it plans further scans of the selected scans
// (already in the common frame, each with its scanner position in its scan id) with a re-scan
// planner, shows the proposed tilt and rotation, imports the scan the user took there from the
// data folder ("tilt_%02d_rot_%03d" with ".3d" or ".3dv", else a file the user picks), lets the
// user refuse a proposal and draws the planned hole with its visibility over the scene. OK adds
// the new scans to the document in "Re-Scanned"; Cancel deletes them.
//
// The opener constructs it with new, calls SetObjects with the scans and creates it from
// template 369. The element's object list holds the selected scans first and then the scans
// imported by Add Scan; the planner works on that same list.

#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/velt/CVeltReScan.h"

class CVeltReScanDlg : public CInteractionDlg {
public:
    enum {
        IDD = 369,
        IDC_ADD_SCAN = 1302,
        IDC_SKIP_SCAN = 1387,
        IDC_ALIGN_VIEW = 1378,
        IDC_TOGGLE_PREVIOUS = 1301,
        IDC_DIRECTIONS_OFF = 1033,
        IDC_DIRECTIONS_CENTER = 1034,
        IDC_DIRECTIONS_POINTS = 1035,
        IDC_STATUS = 1366,
    };

    // What the views show of one planning step.
    struct Snapshot {
        CObjTriMesh mesh;
        CObjPtCloud border;
        CObjPtCloud sample;
        float view[3] = {0, 0, 0};
        float second[3] = {0, 0, 0};
        float centre[3] = {0, 0, 0};
        float normal[3] = {0, 0, 0};
    };

    CVeltReScanDlg();
    ~CVeltReScanDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    void OnAddScan();
    void OnSkipScan();
    void OnTogglePrevious();
    void OnAlignView();

    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    // Copies the planner's display state into the next snapshot (A and B in turn).
    void SaveSnapshot();
    // The snapshot the views show: the latest, or the one before while "-->" is shown.
    const Snapshot& ShownSnapshot() const;
    void DrawSnapshot(const Snapshot& shot);
    // The scan file of the position in the data folder (".3d" first, then ".3dv"); empty when
    // neither can be read.
    std::string FindScanFile(int tilt, int rotation) const;
    // Reads the scan of the position (found or picked) into the cloud; 0 or -1.
    int ImportNextScan(int tilt, int rotation, CObjPtCloud* cloud);

    std::vector<int> m_SavedVisibility;
    CVeltReScan m_ReScan;
    Snapshot m_SnapshotA;
    int m_nTilt = -1;
    int m_nRotation = -1;
    int m_nInitialCount = 0;
    Snapshot m_SnapshotB;
    int m_nSnapshots = 0;
    int m_nShowPrevious = 0;

private:
    // Set once the planning has started: from then on the scans past the initial count are
    // the dialog's own.
    bool m_bStarted = false;
    // The buttons and status text after a planning step's result (-2, -1 or 0).
    void ShowStepResult(int result);
    void UpdateViews();
    // Deletes the scans Add Scan imported (the list back to the scans selected at the start).
    void DeleteAddedScans();
};
