#pragma once
// The few program settings that code below the application reads: the data folder of the file
// readers, the scanner's resolution of grid scans and the histogram's refine switch. Answered by
// the source the application installs (its settings at the moment of the call); the defaults
// while none is installed.

#include <string>

struct CQNLProgramSettings {
    std::string dataPath;           // "DataPath": folder of the last import or export
    float scannerResolution = 0.0f; // grid scans: mm between grid points (0: not set)
    bool histogramRefine = true;    // Otsu thresholds refine their split
};

using QnlProgramSettingsSource = CQNLProgramSettings (*)();

// The settings in force now.
CQNLProgramSettings QnlProgramSettings();
// Installs the source (null: the defaults again).
void SetQnlProgramSettingsSource(QnlProgramSettingsSource source);
