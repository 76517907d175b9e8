#pragma once
// "Scan Simulation" (template 480), the tool of command 33565: every SHIFT pick on one of the
// tool's meshes shoots the framework's scanner (CQNLScanSimulation) at the picked point along
// the camera's viewing direction (right and up axes of the camera), with the seven parameters
// shown in the edits; the scan field is drawn as a translucent rectangle. OK hands the scans to
// the document in one undo step ("Scan Simulation", group "Simulated"); Cancel and ESC discard
// them. Parameters that cannot be shot (a resolution below 2, a width or height of 0 or less, a
// frustum angle not between 0 and 90 degrees) are refused with a message.

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/CQNLScanSimulation.h"
#include "tools/intraoral/CSimulatedScans.h"

class CQNLScanSimDlg : public CInteractionDlg {
public:
    CQNLScanSimDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    // False (with the reason shown) for parameters the scanner cannot shoot.
    bool CheckParameters() const;

    CQNLScanSimulation m_Simulation;
    float m_Picked[3] = {0, 0, 0};
    float m_RightAxis[3] = {1, 0, 0};
    float m_UpAxis[3] = {0, 1, 0};
    CObjPtCloud m_BaseRectangle;
    CSimulatedScans m_Scans;
    bool m_bAccepted = false;

private:
    void ReadParameters();
};
