#pragma once
// The mesh-modelling tool (template 495) of Finalize Casting (mode 0) and Edit Contact Points
// (mode 1): the chosen construction element becomes a voxel volume at 0.1187 mm that the user
// edits with a spherical brush under the mouse (add or remove material, apply thickness on the
// model, smooth), with a history of the last two states inside the tool. OK finishes the volume
// against the model and the regions that must stay free of metal and puts the remodelled mesh
// into the element's place (same name, group, link tag and construction record; undo step
// "Finalize Casting"); Cancel brings the element back unchanged.
//
// Sources by topic: CQNLMeshModellingDlg.cpp (set-up, operations, edits, history, keys, OK,
// Cancel, the tool entry), _Brush.cpp (picking, strokes, capsules, smoothing, radius, the brush
// disc), _Finish.cpp (the inner volumes, the wall-thickness check and correction, the no-go
// subtraction).

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "core/model/CQNLPt.h"
#include "meshops/volume/CQNLExtMCGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "resources/MeshModellingIds.h"

class CQNLMeshModellingDlg : public CInteractionDlg {
public:
    enum { IDD = IDD_MESH_MODELLING };
    enum Operation { kAddMaterial = 0, kRemoveMaterial = 1, kSmoothing = 2, kApplyThickness = 3 };
    enum MeshState { kInitial = -1, kRebuilt = 0, kVolumeEdited = 1, kMeshSmoothed = 2 };
    // Edge length of the voxels of every volume of the tool.
    static constexpr float kVoxelSize = static_cast<float>(kMeshModellingVoxelSize);
    // Mouse moves closer than this to the last accepted pick are ignored.
    static constexpr float kPickSpacing = 0.6f;
    // A circle ray whose hit lies this much deeper than its neighbour's marks a rim.
    static constexpr float kDepthJump = 3.0f;

    // Operation add material, radius -1, inactive, mesh state -1, centre pick 1, mode 0.
    CQNLMeshModellingDlg();
    ~CQNLMeshModellingDlg() override;

    // ---- Dialog (CQNLMeshModellingDlg.cpp) ------------------------------------------------
    bool OnInitDialog() override;
    // Finishes the casting (with a model: wall thickness, no-go regions and the model), puts it
    // into the document and autosaves. A finishing step that fails is reported and the tool
    // stays open with mesh and history as before.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    // Enter cycles the other elements, I toggles the help lines; both are taken.
    bool PreTranslateKey(unsigned key) override;

    void OnAddMaterial();
    void OnRemoveMaterial();
    void OnSmoothing();
    void OnApplyThickness();
    void OnKillFocusRadius();
    void OnKillFocusDepth();
    // Both swap to the other history slot.
    void OnStepBack();
    void OnStepForward();
    // Enter: the other elements go transparent, Gouraud shaded, hidden in turn.
    void ToggleOtherElements();

    // ---- Element (_Brush.cpp) -----------------------------------------------------------
    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    int OnMouseWheel(unsigned flags, int delta, int screenX, int screenY) override;

    // The 51 points of the brush circle: the centre, then 50 on the unit circle.
    void BuildBrushCircle();
    // Brush pick of add and remove material along the ray direction d: the chosen candidate's
    // position in out; its triangle of the pick mesh, or -1.
    int PickBrushPoint(int x, int y, const float* d, CQNLPt& out);
    int ChooseBrushCandidate(const std::vector<CQNLPt>& candidates);
    bool HasDepthJump(const std::vector<CQNLPt>& candidates) const;
    // The first hit of the cursor's ray on the pick mesh (nothing when the visible model is
    // nearer); its triangle or -1.
    int PickSmoothingPoint(int x, int y, const float* d, CQNLPt& out);
    void StartStroke();
    // One operation at the pick point; 1 when a smoothing step found no vertex, else 0.
    int PerformAtPickPoint();
    void FinishStroke();
    void NeighbourNormal(int triangle, float* n);
    // One capsule from the previous operation point to the target in front of p along n.
    int ApplyVolumeOperation(const float* p, const float* n);
    void CollectBrushVertices(std::vector<int>& vertices);
    int SmoothAtPickPoint();
    virtual void ChangeRadius(float delta);
    // The radius the edit and the wheel allow: [voxel size, 50 voxel sizes] of the volume.
    virtual void RadiusLimits(float& lo, float& hi) const;
    void DrawBrushDisc();

    // ---- Finishing (_Finish.cpp) --------------------------------------------------------
    // The mesh shrunk by one voxel (the mesh itself when the offset fails), as a volume.
    void BuildInwardVolume(CObjTriMesh* mesh, CQNLExtMCGrid* grid, float voxelSize, float resolution);
    // 0 when the casting covers every "MinWallThicknessDone" shell (at most 50 vertices more
    // than 0.03 mm outside it), else -1.
    int CheckMinWallThickness();
    // Unites those shells, inflated by 0.008 mm, with the volume. 0, or -1 when a scan
    // conversion or union failed (OnOK then puts back the state it had before).
    int CorrectMinWallThickness();
    void InflateAlongNormals(const CObjTriMesh* source, CObjTriMesh* destination);
    // Subtracts the no-go objects and the model (shrunk by the penetration in Contact Points
    // mode) and meshes the working mesh from the result. 0, or -1 when a scan conversion, a
    // subtraction or the meshing failed (OnOK then puts back the state it had before).
    int SubtractNoGoVolumes();

    // ---- State ------------------------------------------------------------------------------
    unsigned char m_nMode = 0;
    CObjTriMesh* m_pElement = nullptr;
    CObjTriMesh* m_pModel = nullptr;
    CQNLObject* m_pFixedModel = nullptr;
    unsigned char m_bAccepted = 0;
    int m_nOperation = kAddMaterial;
    CObjTriMesh* m_pWorkingMesh = nullptr;
    CObjTriMesh m_PickMesh;
    CObjTriMesh* m_pPickTarget = nullptr;
    CQNLExtMCGrid m_Volume;
    CQNLExtMCGrid m_ToolVolume;
    CQNLExtMCGrid m_ModelInnerVolume;
    CQNLExtMCGrid m_CastingInnerVolume;
    float m_LastPick[3] = {1e30f, 1e30f, 1e30f};
    float m_fRadius = -1.0f;
    float m_fDepth = 0.5f;
    int m_nIntensity = 50;
    unsigned char m_bStrokeActive = 0;
    int m_nSavedMouseMode = 0;
    // Position, direction (normal slot) and triangle (state; -1 no pick).
    CQNLPt m_PickPoint;
    CQNLPt m_PreviousOperationPoint;
    std::vector<CQNLPt*> m_FitVertices;
    int m_nActive = -1;
    CObjPtCloud m_BrushCircle;
    int m_nSavedDisplayMode = 0;
    std::vector<CObjTriMesh*> m_NoGoObjects;
    int m_nToggleCounter = 0;
    std::vector<CQNLObject*> m_OtherElements;
    std::vector<int> m_SavedDisplayModes;
    std::vector<int> m_SavedVisibility;
    std::vector<int> m_SmoothingVertices;
    int m_nMeshState = kInitial;
    unsigned char m_bCentrePick = 1;
    CObjTriMesh m_StepMeshes[2];
    CQNLExtMCGrid m_StepVolumes[2];
    int m_nStepIndex = 1;
    unsigned char m_bStepsConsistent = 1;
    // The running stroke changed the casting (a capsule or smoothing step took effect).
    bool m_bStrokeChanged = false;
    // A stroke has stored a state: the other slot holds the state before it.
    bool m_bHasHistory = false;

private:
    // The operation's captions and the rebuild it needs.
    void ChooseOperation(int operation);
    // Heals the working mesh, scan-converts it into the volume and meshes it again.
    void VolumeFromMesh();
    // Meshes the working mesh again from the volume.
    void MeshFromVolume();
    // The working mesh becomes the volume's surface; false (mesh kept) when meshing fails.
    bool RemeshWorkingMesh();
    // The working mesh takes the points and triangles of the mesh (its own name, id and
    // attributes stay).
    void SetWorkingGeometry(const CObjTriMesh& mesh);
    // The working mesh healed, scan-converted into the volume: 0 or -1.
    int ConvertWorkingMesh();
    void StepTo(bool back);
    // Whether the model (or the fixed model) is shown, so that it hides the casting behind it.
    bool ModelVisible() const;

protected:
    // The brush tools of other commands built on this one (their own template).
    explicit CQNLMeshModellingDlg(int templateId);
    // The cursor at window depth 0.1 in world coordinates.
    void UnProjectCursor(int x, int y, float* W) const;
    // The hit moved onto the plane fitted to the pick target's vertices within 2.5 average edge
    // lengths of it (the hit itself when no plane fits).
    void ProjectOntoFittedPlane(const float* hit, float* position);
    void Redraw() const;
    void SetStatus(unsigned stringId, int pane = 0) const;
    // The pick target becomes a copy of the working mesh with its search grid and edges.
    void RefreshPickMesh();
    // The hover of a single-ray brush: with a button held and SHIFT up (the camera moves), and
    // when the ray leaves the pick target, the pick and the stroke's last point are dropped.
    // The hit triangle (hit point and view axis v filled) when the hit moved at least the
    // spacing from the last hover, else -1.
    int HoverHit(int x, int y, unsigned flags, float spacing, CQNLPt& hit, float* v);
    // The end of a brush tool's start: brush circle, no pick, active, help lines, hint, views.
    void StartBrushTool();

    // Removal never takes away what lies inside this volume (none: unrestricted).
    CQNLExtMCGrid* m_pProtectedVolume = nullptr;
    // The drawn disc's radius as a share of the brush radius.
    float m_fDiscScale = 1.0f;
};
