#pragma once
// The application's display switches as drawing code and commands below the application read
// them: one struct, answered by the source the application installs (its settings at the
// moment of the call), all defaults while none is installed.

struct CQNLDisplaySwitches {
    int defaultPtSize = 0;              // "DefaultPtSize": added to every point size
    int dispSampling = 1;               // "DispSampling": every n-th point drawn (at least 1)
    unsigned char ignoreTextures = 0;   // drawing flags of the meshes
    unsigned char ignoreColors = 0;
    unsigned char ignoreUndercut = 0;
    int stlViewMode = 0;                // "STLVMode": 1 shows new triangulated clouds as wireframe
    int keepOldData = 0;                // 1 when "KOD" is 1: the start of every "Keep old data" box
    // The views' and camera's switches: "Inverse", "Modern", "HiddenLine", "Reduce", the grid
    // and "Reflection".
    int inverse = 0;
    int modern = 0;
    int hiddenLine = 0;
    int reduce = 0;
    int grid = 0;
    float reflection = 0;
};

using QnlDisplaySwitchSource = CQNLDisplaySwitches (*)();

// The switches in force now.
CQNLDisplaySwitches QnlDisplaySwitches();
// Installs the source (null: the defaults again).
void SetQnlDisplaySwitchSource(QnlDisplaySwitchSource source);
