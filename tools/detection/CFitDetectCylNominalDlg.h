#pragma once
// Tool 286 "Detect Cylinder Using Nominal Cylinder": the distance of every point of the measured
// cloud from the surface of its nearest nominal cylinder (a point whose foot lies beside every
// cylinder's axis segment has none) is computed once when the tool opens; the slider (0 to 100
// % of the largest distance) sets the band of points drawn red. OK fits one cylinder to the
// band points of each nominal cylinder and adds each fitted cylinder with the points it was fitted
// to, in one undo step; nothing fitted, nothing added. The label of the measured cloud is not
// drawn while the tool is open.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "fitting/CFitMath.h"

class CObjCylinder;
class CObjPointCloud;

class CFitDetectCylNominalDlg : public CInteractionDlg {
public:
    enum { IDD = 286, IDC_SLIDER = 1067, IDC_SLIDER_VALUE = 1239, IDC_SEARCH_RADIUS = 1214 };

    CFitDetectCylNominalDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void PostNcDestroy() override;
    void DrawOverlay() override;

    // Each point's distance from its nearest nominal surface (-1 none) and that cylinder's
    // index (-1 none); returns the largest distance of any point-cylinder pair considered.
    float CalcNominalDistances(CObjPointCloud* cloud);
    // Whether point k is in the band of the slider's threshold.
    bool InBand(int k) const;
    void DetectCylinders(CObjPointCloud* cloud);

    std::vector<CObjCylinder*> m_NominalCylinders;
    std::vector<float> m_Distances;
    std::vector<int> m_Nearest;
    float m_fMaxDistance = 0.0f;
    int m_nSliderPos = 0;
    bool m_bClosing = false;
    // 17 point-reference cloud, 15 triangulated cloud, 0 none.
    int m_nCloudKind = 0;

private:
    void OnSliderMoved(int pos);
    CObjPointCloud* MeasuredCloud() const;

    CFitMath m_FitMath;
};
