#pragma once
// Tool 285 "Detect Cylinder / Plane / Sphere Using Picked Point": each SHIFT + left click on a
// point list or mesh of the tool's objects seeds a region-growing detection of the mode's shape
// (1 cylinder, 2 plane, 3 sphere) with the four values of the edits (lengths as multiples of
// the cloud's average point distance, the angle in degrees). Detected shapes and their regions
// are drawn red until OK adds them to the document in one undo step; "Undo" takes back the
// last one; Cancel and ESC drop them all. A mesh is searched through a copy of its vertices
// made at its first pick and kept while the tool is open.

#include <memory>
#include <vector>

#include "analysis/detection/CQNLDetectCylinder.h"
#include "analysis/detection/CQNLDetectPlane.h"
#include "analysis/detection/CQNLDetectSphere.h"
#include "app/view/CInteractionDlg.h"

class CObjPtCloud;
class CObjTriMesh;

class CFitDetectCylPickDlg : public CInteractionDlg {
public:
    enum {
        IDD = 285, IDC_INITIAL_RADIUS = 1245, IDC_GROW_RADIUS = 1248, IDC_MAX_DEVIATION = 1250,
        IDC_MAX_ANGLE = 1253, IDC_UNDO = 1301
    };
    enum Mode { kCylinder = 1, kPlane = 2, kSphere = 3 };

    CFitDetectCylPickDlg();
    ~CFitDetectCylPickDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    // The vertex cloud of a mesh of the tool's objects, made at its first use; null for another
    // object.
    CObjPtCloud* GetMeshCloud(CObjTriMesh* mesh);

    int m_nMode = kCylinder;
    // The detections so far in pick order: shape, its region and the picked object.
    std::vector<std::unique_ptr<CQNLObject>> m_Results;
    std::vector<std::unique_ptr<CObjPtCloud>> m_Regions;
    std::vector<CQNLObject*> m_Sources;

private:
    void OnUndo();
    void UpdateButtons();
    void DropResults();

    CQNLDetectCylinder m_DetectCylinder;
    CQNLDetectPlane m_DetectPlane;
    CQNLDetectSphere m_DetectSphere;
    std::vector<std::unique_ptr<CObjPtCloud>> m_MeshClouds;
};
