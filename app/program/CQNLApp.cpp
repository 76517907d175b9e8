#include "app/program/CQNLApp.h"

#include <algorithm>

#include "app/program/QnlStoredNumber.h"
#include "core/services/CQNLMonitor.h"
#include "platform/CQNLAppContext.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
const char kSettings[] = "Settings";

// The Options dialog, whose fields edit the point size offset and the reflection.
constexpr int kOptions = 131;

// Reads a float stored as text; a text that is no number, or lies outside the range of the
// field that edits it, gives the built-in value.
void ReadFloatKey(const char* key, float builtIn, float& value, CQNLStoredField field = {})
{
    const std::string text = QnlProfile().GetProfileString(kSettings, key, StrFormat("%g", builtIn));
    value = QnlStoredFloat(kSettings, key, text, builtIn, field);
}
} // namespace

void CQNLApp::SetStatusText(std::string text, int pane)
{
    m_Progress.SetStatusText(text, pane);
}

CQNLApp::CQNLApp()
{
    SetQnlProgress(&m_Progress);
    SetQnlSharedData(&m_SharedData);
    SetQnlDravinOptions(&m_DravinOptions);
    SetQnlVeltOptions(&m_VeltOptions);
    SetQnlPlenkOptions(&m_PlenkOptions);
    // A stored number the profile sets aside goes into the log. The log holds no reference to
    // this application, so it stays installed for the process.
    SetQnlProfileLog([](const std::string& line) { CQNLMonitor::GetInstance()->Log(line); });
    SetQnlDisplaySwitchSource([] {
        const CQNLApp* app = QnlGetApp();
        return app ? app->GetDisplaySwitches() : CQNLDisplaySwitches();
    });
    SetQnlProgramSettingsSource([] {
        const CQNLApp* app = QnlGetApp();
        return app ? app->GetProgramSettings() : CQNLProgramSettings();
    });
}

CQNLProgramSettings CQNLApp::GetProgramSettings() const
{
    CQNLProgramSettings s;
    s.dataPath = m_DataPath;
    s.scannerResolution = m_fScannerResolution;
    s.histogramRefine = m_bHistogramRefine != 0;
    return s;
}

CQNLDisplaySwitches CQNLApp::GetDisplaySwitches() const
{
    CQNLDisplaySwitches s;
    s.defaultPtSize = m_nDefaultPtSize;
    s.dispSampling = std::max(1, m_nDispSampling);
    s.ignoreTextures = m_bIgnoreTextures;
    s.ignoreColors = m_bIgnoreColors;
    s.ignoreUndercut = m_bIgnoreUndercut;
    s.stlViewMode = m_nSTLVMode;
    s.keepOldData = m_nKOD == 1 ? 1 : 0;
    s.inverse = m_nInverse;
    s.modern = m_nModern;
    s.hiddenLine = m_nHiddenLine;
    s.reduce = m_nReduce;
    s.grid = m_nGrid;
    s.reflection = m_fReflection;
    return s;
}

CQNLApp::~CQNLApp()
{
    if (&QnlProgress() == &m_Progress)
        SetQnlProgress(nullptr);
    if (&QnlSharedData() == &m_SharedData)
        SetQnlSharedData(nullptr);
    if (&QnlDravinOptions() == &m_DravinOptions)
        SetQnlDravinOptions(nullptr);
    if (&QnlVeltOptions() == &m_VeltOptions)
        SetQnlVeltOptions(nullptr);
    if (&QnlPlenkOptions() == &m_PlenkOptions)
        SetQnlPlenkOptions(nullptr);
}

void CQNLApp::ReadSettings()
{
    CQNLProfile& p = QnlProfile();
    m_nStartmaxwnd = p.GetProfileInt(kSettings, "Startmaxwnd", 1);
    m_DataPath = p.GetProfileString(kSettings, "DataPath", "");
    m_nSelectFrame = 1;
    m_nKOD = 0;
    m_nReduce = p.GetProfileInt(kSettings, "Reduce", 0);
    m_nReload = 0;
    m_nSTLVMode = 0;
    m_nMosaicOn = 0;
    m_nForceObjSel = p.GetProfileInt(kSettings, "ForceObjSel", 0);
    m_nDefaultPtSize = QnlStoredInt(kSettings, "DefaultPtSize", p.GetProfileInt(kSettings, "DefaultPtSize", 0), 0,
                                    {kOptions, 1213});
    m_nInverse = p.GetProfileInt(kSettings, "Inverse", 0);
    m_nModern = 1;
    m_nSplit = p.GetProfileInt(kSettings, "Split", 0);
    m_nDispSampling = p.GetProfileInt(kSettings, "DispSampling", 1);
    m_nRealTranspa = 1;
    m_nHiddenLine = p.GetProfileInt(kSettings, "HiddenLine", 1);
    ReadFloatKey("Reflection", 0.3f, m_fReflection, {kOptions, 1216});
    ReadFloatKey("AlignFactor", 0.5f, m_fAlignFactor, {0, 0, false});
    m_ArchivePath = p.GetProfileString(kSettings, "ArchivePath", "");
    m_nJobCounter = p.GetProfileInt(kSettings, "JobCounter", 0);
    m_nRegVersionCtr = p.GetProfileInt(kSettings, "RegVersionCtr", -1);
    m_nLanguage = p.GetProfileInt(kSettings, "Language", 0);
}

bool CQNLApp::WriteSettings() const
{
    CQNLProfile& p = QnlProfile();
    bool ok = true;
    auto Int = [&](const char* key, int value) { ok = p.WriteProfileInt(kSettings, key, value) && ok; };
    auto Text = [&](const char* key, const std::string& value) {
        ok = p.WriteProfileString(kSettings, key, value) && ok;
    };
    Int("Startmaxwnd", m_nStartmaxwnd);
    Text("DataPath", m_DataPath);
    Int("SelectFrame", m_nSelectFrame);
    Int("KOD", m_nKOD);
    Int("Reduce", m_nReduce);
    Int("Reload", m_nReload);
    Int("STLVMode", m_nSTLVMode);
    Int("MosaicOn", m_nMosaicOn);
    Int("ForceObjSel", m_nForceObjSel);
    Int("DefaultPtSize", m_nDefaultPtSize);
    Int("Inverse", m_nInverse);
    Int("Modern", m_nModern);
    Int("Split", m_nSplit);
    Int("DispSampling", m_nDispSampling);
    Int("RealTranspa", m_nRealTranspa);
    Int("HiddenLine", m_nHiddenLine);
    Text("Reflection", StrFormat("%f", m_fReflection));
    Text("AlignFactor", StrFormat("%f", m_fAlignFactor));
    Text("ArchivePath", m_ArchivePath);
    Int("JobCounter", m_nJobCounter);
    Int("RegVersionCtr", 1);
    Int("Language", m_nLanguage);
    return ok;
}

CQNLApp* QnlGetApp()
{
    const CQNLAppContext* context = QnlAppContext();
    return context ? context->GetApp() : nullptr;
}
