#pragma once
// Tool dialog 438 "Compare With Nominal": the distance of every point of the measured objects
// (the element's objects: point lists, indexed point clouds, meshes) to the nominal objects,
// computed once when the dialog opens and shown on a segmented colour scale with a legend at the
// right edge of the view. SHIFT-picking a measured point shows its distance in the banner;
// "Report" writes the text report into the log and the HTML report with a picture of the view
// into a new folder under "Reports" in the user's data folder, and opens it.
//
// The creator sets m_fMaxDistance and m_Nominal, gives the measured objects to SetObjects,
// creates the window from template 438 and shows it. While the dialog is open the nominal and
// measured objects are hidden in the document (the dialog draws the measured ones itself); on
// closing every one gets its visibility back. Nothing is added to the document.
//
// Sources: CCompareNewDlg.cpp (life, controls, picking), _Draw.cpp, _Report.cpp.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/inspection/CQNLColorScale.h"
#include "analysis/inspection/CQNLNominalDistances.h"
#include "app/view/CInteractionDlg.h"
#include "platform/CQNLNumberFields.h"
#include "tools/inspection/AdvancedFold.h"

class CCompareNewDlg : public CInteractionDlg {
public:
    enum {
        IDD = 438,
        IDC_DISPLAY_RANGE = 1563,
        IDC_TOLERANCE_RANGE = 1564,
        IDC_COLOR_SEGMENTS = 1320,
        IDC_REPORT = 1308,
        IDC_MORE = 1309,
        IDC_ADVANCED = 1310,
        IDC_RESOLUTION = 1373,
        IDC_SHADING = 1375,
        IDC_SHOW_OUT_OF_RANGE = 1313,
        IDC_HIDE_NOMINAL = 1311,
        IDC_HIDDEN_LINE = 1312,
    };

    CCompareNewDlg();
    ~CCompareNewDlg() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnButtonClicked(int id) override;
    void OnSelectionChanged(int id) override;
    void OnEditFocusLost(int id) override;
    // The display range runs from 0 to the largest distance checked, the tolerance from 0 to
    // the display range.
    const CQNLNumberField* NumberField(int id) const override;
    void PostNcDestroy() override;
    // Whether the edit holds a number from 0 to hi (never "nan", text or nothing); the number
    // in value when it does.
    bool TakesRange(int id, float hi, float& value) const;

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    // ---- Report (CCompareNewDlg_Report.cpp) --------------------------------------------------
    // The text report in the log, then the report folder with its files, opened when written.
    void OnReport();
    void WriteTextReport();
    // Point counts per colour segment of the current scale; N all points, U the undefined ones.
    void CountSegments(std::vector<int>& counts, int& N, int& U) const;
    // Writes the report folder (picture, logo, page) and returns the page's path; empty, after
    // saying so, when a folder or file could not be written.
    std::filesystem::path CreateReport();
    // The view rendered on white into a BMP file; false when the view or the file failed.
    bool SaveViewImage(const std::filesystem::path& path);
    // An uncompressed bottom-up 24-bit BMP of the given rows; false when not written.
    static bool WriteBitmapFile(const std::filesystem::path& path, int width, int height, int rowBytes,
                                const unsigned char* rows);
    bool WriteHtmlReport(const std::filesystem::path& path) const;
    // A folder "<YYYYMMDD-HHMMSS>" (with "-2", "-3" ... when one of that second exists) inside
    // base; empty when it cannot be made.
    static std::filesystem::path MakeReportFolder(const std::filesystem::path& base, const std::string& stamp);

    // ---- Inputs and state ----------------------------------------------------------------
    float m_fMaxDistance = 0.0f;
    std::vector<CQNLObject*> m_Nominal;
    // Where "Reports" is made; the user's data folder unless a test sets another.
    std::filesystem::path m_ReportBase;

    const CQNLNominalDistances* Distances() const { return m_pDistances.get(); }
    // Distances computed before the window opens (of m_Nominal and the objects, at
    // m_fMaxDistance); the dialog then does not compute them again.
    void SetDistances(std::unique_ptr<CQNLNominalDistances> distances) { m_pDistances = std::move(distances); }
    const CQNLSegmentScale& Scale() const { return m_Scale; }
    // D, T, S, R and the switches as the controls last gave them.
    float m_fDisplayRange = 0.0f;
    float m_fTolerance = 0.0f;
    int m_nSegments = 11;
    int m_nResolution = 4;
    // 0 closed, 1 shown, 2 while the report picture is taken.
    int m_nState = 0;
    bool m_bPicked = false;
    float m_Picked[3] = {0, 0, 0};
    std::string m_PickText;
    // The size of the last report picture.
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;

    // Rebuilds the colour scale from D, T, S and "Show out of range".
    void BuildColorScale();
    // The colour of a distance on the current scale (grey when undefined).
    QnlRgb ColorOf(float v) const;

private:
    // Folds or unfolds the advanced group and enables its five controls with it.
    void ShowAdvanced(bool expanded);
    void DrawColorLegend();
    void UpdateViews();

    std::unique_ptr<CQNLNominalDistances> m_pDistances;
    mutable CQNLStateNumberField m_DisplayRangeField, m_ToleranceField;
    CQNLSegmentScale m_Scale;
    CQNLAdvancedFold m_Fold;
    std::vector<int> m_SavedNominalVisibility;
    std::vector<int> m_SavedMeasuredVisibility;
};
