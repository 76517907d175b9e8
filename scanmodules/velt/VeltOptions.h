#pragma once
// The option block of the Velt scan module: one member per setting, all 0 (the reference file
// empty) until the user confirms the module's options dialog (command 33170), whose Defaults
// button proposes the usual values. The block belongs to the application object and is not kept
// in the profile; the module's code below the application reads it through QnlVeltOptions().

#include <string>

struct VeltOptions {
    float FillHoleLimit = 0;  // mm^2, automatic hole filling
    float MergeRadius = 0;    // mm
    int Smoothing = 0;        // 0 none .. 10 max
    int MeshResolution = 0;   // 0 "High", 1 "Medium", 2 "Low"
    int Borderfilter = 0;     // pixels
    float CylBottom = 0;      // mm
    float CylRad = 0;         // mm
    int ScanHeight = 0;       // pixels of a text scan
    int ScanWidth = 0;        // pixels of a text scan
    float EnlHoles = 0;       // mm
    float ExpRes = 0;         // mm
    int FastMatching = 0;     // flag
    int Interpolation = 0;    // flag
    int MinTilt = 0;          // degrees
    int MaxTilt = 0;          // degrees
    int DeltaTilt = 0;        // degrees
    int DeltaRot = 0;         // degrees
    float HoleSize = 0;       // mm
    float HoleHeight = 0;     // mm
    int HitAngle = 0;         // degrees
    std::string ReferenceFile;
    float ZSegmentation = 0;  // mm
    float Tolerance = 0;      // mm
    float SearchDistance = 0; // mm
};

// The block in force: the installed one, else a block at its start values.
const VeltOptions& QnlVeltOptions();
// Installs the block the module reads (not owned; null: the start values again).
void SetQnlVeltOptions(const VeltOptions* options);
