#pragma once
// "Options" (dialog 359) of the Velt scan module: every member of the module's option block in
// its control, the mesh resolution as a list ("High", "Medium", "Low"). The opener copies the
// block into m_Options and takes it back after IDOK. "Defaults" fills the controls with the
// usual values (the reference file stays); nothing is kept before OK. The number fields are
// checked by the dialog base (merge radius 0 .. 10, fill hole limit 0 .. 100, smoothing 0 ..
// 10, enlarge holes 0 .. 20; the others any number).

#include "platform/CQNLDialog.h"
#include "scanmodules/velt/VeltOptions.h"

class CVeltOptionsDlg : public CQNLDialog {
public:
    enum {
        IDD = 359,
        IDC_WIDTH = 1280,
        IDC_HEIGHT = 1281,
        IDC_BORDERFILTER = 1282,
        IDC_MERGE_RADIUS = 1283,
        IDC_SMOOTHING = 1284,
        IDC_CYL_BOTTOM = 1285,
        IDC_SEARCH_DISTANCE = 1286,
        IDC_Z_SEGMENTATION = 1287,
        IDC_REFERENCE_FILE = 1288,
        IDC_CYL_RADIUS = 1329,
        IDC_TOLERANCE = 1330,
        IDC_FILL_HOLE_LIMIT = 1372,
        IDC_MESH_RESOLUTION = 1373,
        IDC_ENLARGE_HOLES = 1374,
        IDC_EXPORT_RESOLUTION = 1375,
        IDC_MIN_TILT = 1379,
        IDC_MAX_TILT = 1380,
        IDC_DELTA_TILT = 1381,
        IDC_DELTA_ROT = 1382,
        IDC_HIT_ANGLE = 1383,
        IDC_HOLE_SIZE = 1384,
        IDC_HOLE_HEIGHT = 1385,
        IDC_DEFAULTS = 1386,
        IDC_FAST_MATCHING = 1397,
        IDC_INTERPOLATION = 1398,
    };

    explicit CVeltOptionsDlg(CQNLDialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // Defaults (1386) fills the controls.
    void OnDefaults();
    // The list's new index is kept.
    void OnMeshResolutionChange();

    VeltOptions m_Options;
    int m_nMeshResolution = 0;

private:
    // Each edit with the member it shows: floats or ints.
    struct FloatField {
        int id;
        float VeltOptions::*member;
    };
    struct IntField {
        int id;
        int VeltOptions::*member;
    };
    static const FloatField kFloatFields[];
    static const IntField kIntFields[];
};
