#pragma once
// The application object: the user's settings of the profile section "Settings", the program's
// folders, the run-time switches shared by document, views and tools, and the two services every
// long operation relies on: the status-bar text and the per-mille progress with ESC to cancel.
// The program holds exactly one; framework code reaches it through QnlGetApp() or the
// application pointer of CQNLBase.

#include <functional>
#include <string>
#include <vector>

#include "app/program/CQNLRecentFileList.h"
#include "objects/CSharedData.h"
#include "core/services/CQNLDisplaySwitches.h"
#include "core/services/CQNLProgramSettings.h"
#include "core/services/CQNLProgress.h"
#include "platform/CQNLCommandTarget.h"
#include "scanmodules/dravin/DravinOptions.h"
#include "scanmodules/plenk/PlenkOptions.h"
#include "scanmodules/velt/VeltOptions.h"

class CQNLMonitor;
class CCastUpdateVersionDlg;

class CQNLApp : public CQNLCommandTarget {
public:
    // Installs the application's progress service as QnlProgress() (and removes it again),
    // and the installed application's settings as the source of QnlDisplaySwitches().
    CQNLApp();
    ~CQNLApp() override;
    CQNLApp(const CQNLApp&) = delete;
    CQNLApp& operator=(const CQNLApp&) = delete;

    // Puts the text into a status-bar pane: 0 the message pane ("Ready", or a text ending in
    // "..." while an operation runs), 1 the hint pane of the active tool (empty clears it).
    void SetStatusText(std::string text, int pane);

    // Moves the progress bar to value (per mille, 0 to 1000; 0 empties it), keeps the windows
    // painted and answers true when the user pressed ESC: the application's progress service
    // (core/services/CQNLProgress.h), which code below the application reaches as QnlProgress().
    bool SetProgress(int value) { return m_Progress.SetProgress(value); }

    // The display switches of the current settings (core/services/CQNLDisplaySwitches.h).
    CQNLDisplaySwitches GetDisplaySwitches() const;
    // The settings code below the application reads (data folder, scanner resolution, ...).
    CQNLProgramSettings GetProgramSettings() const;

    // ---- Recent files (CQNLApp_RecentFiles.cpp) ----------------------------------------------
    // Puts the path at the top of the recent-file list (at most ten, each once).
    void AddToRecentFileList(const std::string& path);

    // Reads the section "Settings" of the profile into the members (missing keys take their
    // defaults; the fixed switches take their fixed values).
    void ReadSettings();
    // Writes every key of "Settings" from the members, "RegVersionCtr" as 1. False when the
    // profile could not be saved.
    bool WriteSettings() const;

    // ---- Construction defaults, section "CASTCONST" (CQNLApp_ConstructionDefaults.cpp) -------
    // Reads the 55 dimensions (text, "%f"; a missing key takes its "%.2f" default text) and the
    // 12 integers; with "StoreDimensions" 0 the crown angle and diameter go back to 60 and 16.
    void LoadConstructionDefaults();
    // Writes all 67 keys in the reading order, dimensions with "%f". False when not saved.
    bool SaveConstructionDefaults() const;
    // "Reset Dimensions": every dimension member to its built-in value (0.618 and 0.025 where
    // the profile default reads 0.62 and 0.03; integers untouched), then "Dimensions resetted!".
    void ResetDimensions();
    // Writes the five marking colours and their tolerances at once (the marking-colours dialog).
    bool SaveMarkingColors() const;

    // Construction defaults of the section "CASTCONST" (millimetres, degrees; 0 until read).
    float m_fDefOkRetAreaDiameter = 0;
    float m_fDefOKRetAreaOffset = 0;
    float m_fDefOKRetAreaThickness = 0;
    float m_fDefUKRetAreaOffset = 0;
    float m_fDefUkRetAreaDiameter = 0;
    float m_fDefUkRetAreaDiameterY = 0;
    float m_fDefUkRetHoleDiameter = 0;
    float m_fDefUpperBaseThickness = 0;
    float m_fDefUpperBaseEnhanceThickness = 0;
    float m_fDefUpperBaseEnhanceWidth = 0;
    float m_fDefLowerBaseDiameter = 0;
    float m_fDefLowerBaseHeight = 0;
    float m_fDefLowerBaseOffset = 0;
    float m_fDefClaspDiameter = 0;
    float m_fDefClaspHeight = 0;
    float m_fDefClaspOffset = 0;
    float m_fDefOccRestThickness = 0;
    float m_fDefOccRestOffset = 0;
    float m_fDefConnectorDiameter = 0;
    float m_fDefConnectorHeight = 0;
    float m_fDefConnectorOffset = 0;
    float m_fDefFinishLineWidth = 0;
    float m_fDefFinishLineHeight = 0;
    float m_fDefFinishLineOffset = 0;
    float m_fDefLibToothThickness = 0;
    float m_fDefAddGeomThickness = 0;
    float m_fDefStabilizerDiameter = 0;
    float m_fDefRetBeadsDiameter = 0;
    float m_fDefConnectorXRad = 0;
    float m_fDefConnectorYRad = 0;
    float m_fDefPartRedDepth = 0;
    float m_fDefCrownAngle = 0;
    float m_fDefCrownDiameter = 0;
    float m_fDefFinRad = 0;
    float m_fDefFinDepth = 0;
    float m_fDefFinIntensity = 0;
    float m_fDefOccSpacing = 0;
    float m_fDefTransSpacing = 0;
    float m_fDefLatSpacing = 0;
    float m_fDefAddSpacing = 0;
    float m_fDefMWTGeneral = 0;
    float m_fDefMWTPL = 0;
    float m_fDefMWTPLDist = 0;
    float m_fDefOffCrownGeneral = 0;
    float m_fDefOffCrownPL = 0;
    float m_fDefOffCrownPLDist = 0;
    float m_fDefLingBandHeight = 0;
    float m_fDefLingBandWidth = 0;
    float m_fDefLingBandAngle = 0;
    float m_fDefTCPartRedDepth = 0;
    float m_fDefOccRedDepth = 0;
    float m_fDefLabRedDepth = 0;
    float m_fDefLingRedDepth = 0;
    float m_fDefMesRedDepth = 0;
    float m_fDefDistRedDepth = 0;
    int m_nStoreDimensions = 0; // 1: dialogs start from the stored dimensions
    int m_nPeekDefaults = 0;    // 1: built-in values for PEEK frameworks
    // Marking colours (colour reference, red in the low byte) and their tolerances (negative:
    // the marking is switched off).
    int m_nDefColRA = 0;
    int m_nCompareRA = 0;
    int m_nDefColBase = 0;
    int m_nCompareBase = 0;
    int m_nDefColClasp = 0;
    int m_nCompareClasp = 0;
    int m_nDefColOR = 0;
    int m_nCompareOR = 0;
    int m_nDefColFL = 0;
    int m_nCompareFL = 0;

    // ---- Start-up helpers (CQNLApp_Startup.cpp) -----------------------------------------------
    // The first token of a command line: the text inside a leading pair of double quotes (to the
    // end without a closing quote), else the text before the first blank.
    static std::string GetProgramPath(const std::string& commandLine);
    // The folder part of a program path: the text before its last slash or backslash (empty
    // when it has none).
    static std::string ProgramFolderOf(const std::string& programPath);
    // "Language" 1 to 4 loads its language file from the program folder; when it is missing
    // the user is told "Selected language extension not found..." and English is used. Any
    // other value becomes 0 (English). Returns the language in force.
    int SelectLanguage();
    // The help file of the language in force, in the program folder.
    std::string HelpFilePath() const;

    // ---- Software update (CQNLApp_Update.cpp) ------------------------------------------------
    // The private download folder of the update ("Ruvalto" in the user's data folder, mode
    // 0700), created when missing; empty when it cannot be made safely.
    std::string GetUpdateFolder();
    // The program's own version text ("4.1").
    static std::string GetFileVersion();
    // True when the update server names a newer version than the program's; version gets the
    // first line of the server's version file. Quiet on every failure.
    bool CheckForUpdate(std::string& version);
    // Downloads the setup with progress (ESC cancels), checks its check sum and its signature
    // and starts the verified file. 0 started, 1 cancelled, -1 download or check failed,
    // -2 the verified setup could not be started.
    int DownloadAndRunSetup();
    // The download check sum of a file: 24 16-bit words at steps of length / 25. 0 and the sum,
    // -1 when the file cannot be opened.
    static int ComputeDownloadChecksum(const std::string& path, unsigned& sum);
    // Reads the update settings (section "Update": "BaseAddress", "PublicKey").
    void ReadUpdateSettings();
    // Update settings: the server folder (https) and the public key (base64 of the DER public
    // key) that signs the setups; without a key no update is offered.
    std::string m_UpdateBaseAddress;
    std::string m_UpdatePublicKey;
    // Test switches: a CA bundle to trust for the update server, and plain http allowed.
    std::string m_UpdateCAFile;
    bool m_bUpdateAllowHttp = false;
    // Starts the verified setup (descriptor of the verified file); false when it did not start.
    // Tests replace it; the default starts it as a detached process.
    std::function<bool(int fd, const std::string& path)> m_RunSetup;

    // ---- Input before the windows (CQNLApp_Splash.cpp) ---------------------------------------
    // While the start-up picture is shown, a key or a mouse button pressed anywhere closes it
    // and is consumed (true); every other message goes on (false).
    bool PreTranslateMessage(unsigned message);

    // ---- Application commands (CQNLApp_Commands.cpp) ------------------------------------------
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(CQNLCmdUI& cmdUI) override;
    // Before an order command touches the order folder: checks its index, or asks for a folder
    // when none is set. False when the user chose none (after "You did not select...").
    bool EnsureDatabaseFolder();
    // The folder browser with the title: true and the chosen folder, false when cancelled.
    bool BrowseForFolder(std::string& path, const std::string& title);
    // Opens a recent file (1 to 10); a file that cannot be read is reported and removed.
    bool OnFileMru(int entry);
    // Command 33707: PEEK defaults on when off (any value but 1), else off.
    void OnTogglePeekDefaults();
    // Command 107: inverted colours on or off; all views redraw.
    void OnToggleInverse();
    // Command 110: toggles display flag 8 of every object; logs each point list's normals flag.
    void OnToggleObjectFlag8();
    // Command 33356: the coping options dialog (413) on the four coping settings; OK copies the
    // values back, Cancel keeps them.
    void OnCopingOptions();
    // Command 33115: the Dravin settings dialog (345) on the nine settings; OK copies every
    // value back, Cancel keeps them.
    void OnDravinOptions();
    // Command 33170: the Velt options dialog (359) on the Velt option block; OK copies every
    // value back, Cancel keeps the block.
    void OnVeltOptions();
    // Command 33214: the Plenk options dialog (377) on the Plenk option block; OK copies every
    // value back, Cancel keeps the block.
    void OnPlenkOptions();
    // Command 33281: the intraoral options dialog (396) on the five intraoral values; OK copies
    // the values back, Cancel keeps them.
    void OnIntraoralOptions();
    // Command 33499: asks which extensions to register and writes the per-user MIME type and
    // desktop entry. False when cancelled or nothing could be written.
    bool OnRegisterFileTypes();
    // Registers the document type for the given extensions (".stl") under the XDG data folder
    // dataHome: MIME package, desktop entry. False when a file could not be written.
    bool RegisterFileTypes(const std::vector<std::string>& extensions, const std::string& dataHome) const;
    // The extension list of Register File Types, trimmed and sorted.
    static std::vector<std::string> RegisterableExtensions();
    // The coping module's settings: 0 at every start, changed only by OnCopingOptions, never
    // stored in the profile. The spacing of a generated shape grid (mm), the neighbourhood (mm)
    // and passes of the fully reduced table's smoothing, and its "max averaging" switch (only 1
    // is on).
    float m_fShapeGenMaxDistance = 0.0f;
    float m_fFullyRedSmoothNeighborhood = 0.0f;
    int m_nFullyRedSmoothIterations = 0;
    int m_nFullyRedMaxAveraging = 0;
    // The Dravin rotation-scanner settings: all 0 at every start, changed only by
    // OnDravinOptions, never stored in the profile; the module reads them as QnlDravinOptions().
    DravinOptions m_DravinOptions;
    // The Velt scan module's options: all 0 at every start, changed only by OnVeltOptions,
    // never stored in the profile; the module reads them as QnlVeltOptions().
    VeltOptions m_VeltOptions;
    // The Plenk scan module's options, kept the same way; read as QnlPlenkOptions().
    PlenkOptions m_PlenkOptions;
    // The intraoral processing values: 0 (empty) at every start, changed only by
    // OnIntraoralOptions, never stored in the profile. Maximum side length of the meshing (mm),
    // its invert-normals switch, the smoothing iterations, the aligning search radius (a factor
    // of the average point distance) and the data directory.
    float m_fIOMaxSideLength = 0.0f;
    int m_nIOInvertNormals = 0;
    int m_nIOSmoothIterations = 0;
    float m_fIOSearchRadius = 0.0f;
    std::string m_IODataDirectory;
    // Opens a file by its extension into the active document (set by the program).
    std::function<bool(const std::string& path)> m_OpenFile;
    CQNLRecentFileList m_RecentFiles;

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
    // "Cloud Export Resolution:" of the scan module's options in mm (0 until they are confirmed);
    // the start value of "Sample Mesh".
    float m_fExpRes = 0.0f;

    // Service state.
    CQNLMonitor* m_pMonitor = nullptr;
    CQNLProgress m_Progress;                   // the bar's last value and display switch
    CCastUpdateVersionDlg* m_pUpdateDlg = nullptr;
    CSharedData m_SharedData;
};

// The application object of the installed application context, or null.
CQNLApp* QnlGetApp();
