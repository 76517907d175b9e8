#pragma once
// "IO Scan Simulation" (template 482): a virtual intraoral scanner head follows the cursor as a
// frame outline in the scanner's field size; every SHIFT pick on one of the tool's meshes takes
// a simulated scan from the picked point along the camera's viewing direction (width axis =
// camera right, height axis = camera up). The scans are drawn by the tool only; OK hands all of
// them to the document in one undo step ("Scan Simulation", group "Simulated", named after the
// first mesh with "_scan00", "_scan01", ...), Cancel and ESC discard them.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"
#include "registration/CIOScanSimulation.h"
#include "tools/intraoral/CSimulatedScans.h"

class CIOScanSimDlg : public CInteractionDlg {
public:
    CIOScanSimDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override { OnMouseMove(x, y, flags); }
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    // Takes one scan with the current pose; a scan with points joins the list, any other is
    // dropped (unscannable parameters are reported to the user).
    void TakeScan();
    // The outline: the four corners of the scanner field around the scanner position.
    void UpdateFrameOutline();

    float m_Position[3] = {0, 0, 0};
    float m_WidthAxis[3] = {1, 0, 0};
    float m_HeightAxis[3] = {0, 1, 0};
    CSimulatedScans m_Scans;
    bool m_bAccepted = false;
    CObjPtCloud m_FrameOutline;
    CIOScanSimulation m_Simulation;

private:
    // Reads the edits that parse into the simulation; the others keep their values.
    void ReadFieldSize();
    void ReadParameters();
    // Width and height axes from the drawing view's camera.
    void TakeCameraAxes();
};
