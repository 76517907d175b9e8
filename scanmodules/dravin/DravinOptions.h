#pragma once
// The settings of the Dravin rotation-scanner module: the scan geometry of the scanner, the
// radii of its two calibration cylinders and the distances of its guide lines. All 0 at every
// start, never kept in the profile, changed only by the module's settings dialog (command
// 33115). The block belongs to the application object; the module's code below the
// application reads it through QnlDravinOptions().

struct DravinOptions {
    float Resolution = 0;     // mm per pixel: the camera-frame matrices and the grid-scan reader
    int Height = 0;           // pixels (rows)
    int Width = 0;            // pixels (columns)
    int BorderFilter = 0;     // pixels
    int Overlap = 0;          // pixels
    float XYCalibRadius = 0;  // mm: the preset radius of the circle and cylinder fits
    float RotCalibRadius = 0; // mm
    float GuideDistX = 0;     // mm
    float GuideDistY = 0;     // mm
};

// The block in force: the installed one, else a block at its start values.
const DravinOptions& QnlDravinOptions();
// Installs the block the module reads (not owned; null: the start values again).
void SetQnlDravinOptions(const DravinOptions* options);
