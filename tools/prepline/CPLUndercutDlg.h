#pragma once
// Modeless window 352 "Display Undercuts": the undercut value of every point of a stump as a
// colour plot (green through yellow to red over the values' range; 0 dark green), with the
// detected preparation line in yellow. The stump detection opens it in its undercut mode: it
// hands over the stump, a cloud or mesh whose points carry the values, the line, and per point
// a value and a flag (bit 0: the point lies above the line). The viewer keeps copies of all of
// them, hides the stump while it is open and shows it again as it was when it closes.
//
// "Ignore Below Prepline" (on at opening) leaves the points below the line out of the scale and
// draws them dark cyan. The resolution (1 to 10, 3 at first; track bar or edit) is the plot's
// point size above the program's default point size.

#include <memory>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

class CQNLObject;

class CPLUndercutDlg : public CInteractionDlg {
public:
    enum {
        IDD = 352,
        IDC_IGNORE_BELOW = 1005,
        IDC_RESOLUTION_SLIDER = 1068,
        IDC_RESOLUTION = 1140,
        IDC_LABEL_0 = 1203,
        IDC_LABEL_25 = 1206,
        IDC_LABEL_50 = 1207,
        IDC_LABEL_75 = 1208,
        IDC_LABEL_100 = 1209,
    };

    CPLUndercutDlg();
    ~CPLUndercutDlg() override;

    // Keeps copies of the object to colour (a point cloud or a triangle mesh; anything else
    // gives no plot), of the line and of one value and flag per point of that object; a point
    // that the given lists do not reach counts as value 0 below the line. The model is the
    // stump that is hidden while the viewer is open; it is remembered by its id.
    void SetData(CQNLObject* model, CQNLObject* object, const CObjPtCloud& line, const std::vector<unsigned char>& flags,
                 const std::vector<float>& values);

    bool OnInitDialog() override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditFocusLost(int id) override;
    void OnButtonClicked(int id) override;
    // The model shown again with its own visibility, the views refitted; then the viewer
    // deletes itself (the status bar texts stay).
    void PostNcDestroy() override;

    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    // The plot colour of a value with its flag, on the scale up to the maximum.
    static void UndercutColour(float value, unsigned char flag, float maximum, bool ignoreBelow, float rgb[3]);
    // The colour of point i of the coloured object.
    void PointColour(int i, float rgb[3]) const;

    float GetMaximum() const { return m_fMaximum; }
    int GetResolution() const { return m_nResolution; }
    const CObjPtCloud& GetLine() const { return m_Line; }
    const CQNLObject* GetColouredObject() const { return m_pColoured.get(); }

private:
    void UpdateScaleLabels();
    void SetResolution(int resolution, bool moveSlider);

    int m_nShown = 0;
    int m_nModelId = -1;
    int m_nModelVisible = 1;
    std::unique_ptr<CQNLObject> m_pColoured;
    CObjPtCloud m_Line;
    std::vector<float> m_Values;
    std::vector<unsigned char> m_Flags;
    float m_fMaximum = 0.0f;
    int m_nResolution = 3;
    int m_nIgnore = 0;
};
