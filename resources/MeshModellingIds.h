#pragma once
// Template and control ids of the mesh-modelling dialog (template 495) through which Finalize
// Casting and Edit Contact Points work. Shared by the template
// (resources/DialogTemplates_Finishing.cpp) and the dialog class.

enum : int {
    IDD_MESH_MODELLING = 495,
    IDC_MM_ADD_MATERIAL = 1033,
    IDC_MM_REMOVE_MATERIAL = 1034,
    IDC_MM_SMOOTHING = 1035,
    IDC_MM_APPLY_THICKNESS = 1036,
    IDC_MM_RADIUS = 1565,
    IDC_MM_DEPTH = 1487,
    IDC_MM_PENETRATION = 1488,
    IDC_MM_DEPTH_LABEL = 1634,
    IDC_MM_PENETRATION_LABEL = 1635,
    IDC_MM_DEPTH_UNIT = 1636,
    IDC_MM_PENETRATION_UNIT = 1637,
    IDC_MM_STEP_BACK = 1301,
    IDC_MM_STEP_FORWARD = 1302,
};

// The depth (add or remove material, and Expose Undercuts) or thickness (apply thickness) of edit
// 1487, in mm: a depth of 0 or below leaves the brush standing on (or off) the surface, so that
// nothing is added or removed; 10 mm is beyond the largest brush's diameter of Expose Undercuts
// and of the casting's modelling at its usual resolution, deeper than any casting is thick.
constexpr double kMeshModellingMinDepth = 0.01;
constexpr double kMeshModellingMaxDepth = 10.0;
// The smoothing intensity that edit 1487 holds in the smoothing operation, in percent.
constexpr double kMeshModellingMinIntensity = 0.0;
constexpr double kMeshModellingMaxIntensity = 100.0;
// The brush radius of edit 1565, in mm: one to fifty voxels of the dialog's volume; a radius
// typed outside is clamped to the nearer end.
constexpr double kMeshModellingVoxelSize = 0.1187;
constexpr double kMeshModellingMinRadius = kMeshModellingVoxelSize;
constexpr double kMeshModellingMaxRadius = 50.0 * kMeshModellingVoxelSize;
