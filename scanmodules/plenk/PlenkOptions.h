#pragma once
// The option block of the Plenk scan module: one member per setting, all 0 until the user
// confirms the module's options dialog (command 33214), whose Defaults button proposes the
// usual values. The block belongs to the application object and is not kept in the profile;
// the module's code below the application reads it through QnlPlenkOptions().

struct PlenkOptions {
    int Borderfilter = 0;        // pixels
    float ConfidenceFilter = 0;  // 0 .. 1
    int UseCylBottom = 0;        // flag
    float CylBottom = 0;         // mm
    int UseCylTop = 0;           // flag
    float CylTop = 0;            // mm
    float CylRad = 0;            // mm, -1 = no radius limit
    float MergeRadius = 0;       // mm
    int Smoothing = 0;           // 0 none .. 10 max
    int UseQuadrics = 0;         // flag
    int SplitLimit = 0;          // points, -1 = keep the largest part only
    int SkipValue = 0;           // pixels
    float MaxHoleSize = 0;       // mm^2
};

// The block in force: the installed one, else a block at its start values.
const PlenkOptions& QnlPlenkOptions();
// Installs the block the module reads (not owned; null: the start values again); the block
// installed before.
const PlenkOptions* SetQnlPlenkOptions(const PlenkOptions* options);
