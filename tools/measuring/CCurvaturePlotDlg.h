#pragma once
// Mesh curvature display (template 401 "Curvatures"): the section curvatures of a mesh's
// vertices as a colour plot. The dialog hides the mesh and draws it itself, shaded with a
// colour per vertex from the shown array (average, largest or smallest magnitude) on a scale
// of four limits, with a legend at the right edge of the view. SHIFT + left button picks a
// vertex and shows its value in the banner. The document is not changed.
//
// The opener constructs it with new, gives it the mesh (SetObjects), the records
// (SetCurvatures), creates it from template 401 and shows it. ESC or the close box end it.

#include <string>
#include <vector>

#include "analysis/CSliceCurvature.h"
#include "analysis/inspection/CQNLColorScale.h"
#include "app/view/CInteractionDlg.h"

class CObjTriMesh;

class CCurvaturePlotDlg : public CInteractionDlg {
public:
    enum {
        IDD = 401,
        IDC_AVERAGE = 1437,
        IDC_MAXVALS = 1438,
        IDC_MINVALS = 1439,
        IDC_PLUS_MAX = 1441,
        IDC_PLUS_MIN = 1442,
        IDC_MINUS_MAX = 1443,
        IDC_MINUS_MIN = 1444,
    };
    enum class EArray { kAverage, kMaximum, kMinimum };

    CCurvaturePlotDlg();
    ~CCurvaturePlotDlg() override;
    // The curvature display that exists now (a tool: at most one at a time), or null.
    static CCurvaturePlotDlg* GetOpenPlot();

    // Sizes the three arrays to the records and fills them (invalid vertices keep 0).
    void SetCurvatures(const std::vector<CSliceCurvature>& curvatures);
    const std::vector<CSliceCurvature>& GetCurvatures() const { return m_Records; }

    bool OnInitDialog() override;
    void PostNcDestroy() override;
    void OnEditFocusLost(int id) override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    void CloseTool() override { DestroyWindow(); }
    void OnEscape(unsigned, int, unsigned) override { DestroyWindow(); }

    // Shows the array: its extremes become the limits, shown in the four edits.
    void SelectArray(EArray array);
    void UpdateRanges();
    // The colour of vertex i on the current scale.
    QnlRgb VertexColor(int i) const;
    // The nine legend texts from the bottom (y 0.95 .. 8.95).
    std::vector<std::string> LegendTexts() const;
    const std::vector<float>& Shown() const;

    std::vector<float> m_Average, m_Maximum, m_Minimum;
    std::vector<bool> m_Valid;
    EArray m_Shown = EArray::kMaximum;
    float m_fOverallMin = 0.0f, m_fOverallMax = 0.0f;
    float m_fPlusMin = 0.0f, m_fPlusMax = 0.0f, m_fMinusMin = 0.0f, m_fMinusMax = 0.0f;
    int m_nSavedVisible = 1;
    bool m_bActive = false;
    bool m_bPicked = false;
    float m_Picked[3] = {0, 0, 0};
    std::string m_PickText;

private:
    CObjTriMesh* Mesh() const;
    void DrawLegend() const;
    void UpdateViews();

    std::vector<CSliceCurvature> m_Records;
};
