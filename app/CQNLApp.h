#pragma once
// The application object: the user's settings of the profile section "Settings", the program's
// folders, the run-time switches shared by document, views and tools, and the two services every
// long operation relies on: the status-bar text and the per-mille progress with ESC to cancel.
// The program holds exactly one; framework code reaches it through QnlGetApp() or the
// application pointer of CQNLBase.

#include <string>
#include <vector>

#include "app/CSharedData.h"

class CQNLMonitor;
class CCastUpdateVersionDlg;

class CQNLApp {
public:
    CQNLApp() = default;
    virtual ~CQNLApp() = default;
    CQNLApp(const CQNLApp&) = delete;
    CQNLApp& operator=(const CQNLApp&) = delete;

    // Puts the text into a status-bar pane: 0 the message pane ("Ready", or a text ending in
    // "..." while an operation runs), 1 the hint pane of the active tool (empty clears it).
    void SetStatusText(std::string text, int pane);

    // Moves the progress bar to value (per mille, 0 to 1000; 0 empties it), keeps the windows
    // painted and answers true when the user pressed ESC. Returns false at once, touching
    // nothing, while the progress display is switched off and when the value equals the last
    // one, so a loop may call it for every element.
    bool SetProgress(int value)
    {
        if (!m_bShowProgress || value == m_nLastProgress)
            return false;
        return ShowProgressChange(value);
    }

    // ---- Recent files (CQNLApp_RecentFiles.cpp) ----------------------------------------------
    // Puts the path at the top of the recent-file list (at most ten, each once).
    void AddToRecentFileList(const std::string& path);
    std::vector<std::string> m_RecentFiles;

    // Reads the section "Settings" of the profile into the members (missing keys take their
    // defaults; the fixed switches take their fixed values).
    void ReadSettings();
    // Writes every key of "Settings" from the members, "RegVersionCtr" as 1. False when the
    // profile could not be saved.
    bool WriteSettings() const;

    // Folders and files.
    std::string m_ProgramFolder;
    std::string m_UpdateFolder;
    std::string m_DataPath;    // "DataPath": folder of the last import or export
    std::string m_ArchivePath; // "ArchivePath": the order folder, empty until chosen
    std::string m_UserName;
    std::string m_HelpFilePath;

    // Settings of the section "Settings" (0 until read).
    int m_nStartmaxwnd = 0;
    int m_nSplit = 0;
    int m_nHiddenLine = 0;
    int m_nReduce = 0;
    int m_nForceObjSel = 0;
    int m_nDefaultPtSize = 0;
    int m_nInverse = 0;
    int m_nDispSampling = 0;
    float m_fReflection = 0;
    float m_fAlignFactor = 0;
    int m_nJobCounter = 0;
    int m_nRegVersionCtr = 0;
    int m_nLanguage = 0;
    // Fixed switches: not read, set to fixed values by ReadSettings, written back at exit.
    int m_nSelectFrame = 0;
    int m_nKOD = 0;
    int m_nReload = 0;
    int m_nSTLVMode = 0;
    int m_nMosaicOn = 0;
    int m_nRealTranspa = 0;
    int m_nModern = 0;

    // Run-time switches (not stored).
    int m_nGrid = 0;                          // grid display of the views
    unsigned char m_bAddControlPoints = 1;    // control-point editor adds points
    int m_nOcclusionPlot = 0;                 // occlusion-plot state 0 to 3
    int m_nMaterialThickness = 0;             // material-thickness tool state
    int m_bHistogramRefine = 1;               // Otsu thresholds refine their split (always 1)
    // Switches of the main frame's commands "Ignore Textures", "Ignore Colors" and "Ignore
    // Undercut" (off at start, not stored in the profile), read by the mesh drawing.
    unsigned char m_bIgnoreTextures = 0;
    unsigned char m_bIgnoreColors = 0;
    unsigned char m_bIgnoreUndercut = 0;
    // Millimetres per grid step of the rotation scanner ("Resolution" of its options; 0 until
    // set there), read by the grid scan reader.
    float m_fScannerResolution = 0.0f;

    // Service state.
    CQNLMonitor* m_pMonitor = nullptr;
    int m_nLastProgress = -1;
    bool m_bShowProgress = true;               // progress display switch
    CCastUpdateVersionDlg* m_pUpdateDlg = nullptr;
    CSharedData m_SharedData;

private:
    // The slow part of SetProgress: a new value reaches the bar and the event queue.
    bool ShowProgressChange(int value);
};

// The application object of the installed application context, or null.
CQNLApp* QnlGetApp();
