#pragma once
// Principal Curvature (template 291): each SHIFT pick on a point of an indexed point cloud or
// a triangulated cloud of the tool's objects computes the principal curvatures there from the
// points within "Search Radius:" times the cloud's average point distance. The status bar shows
// the curvatures; the view shows the point, the neighbourhood used and the local frame. The
// document is not changed.

#include <memory>

#include "analysis/CQNLPrincCurvature.h"
#include "app/view/CInteractionDlg.h"

class CObjPointCloud;

class CPrincCurvDlg : public CInteractionDlg {
public:
    enum { IDD = 291, IDC_SEARCH_RADIUS = 1245 };

    CPrincCurvDlg();
    ~CPrincCurvDlg() override;

    bool OnInitDialog() override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;

    // The status line the overlay shows for the current state.
    std::string StatusText() const;

    std::unique_ptr<CObjPointCloud> m_pNeighbourhood;
    int m_nPicked = -1;
    float m_Picked[3] = {0, 0, 0};
    bool m_bSuccess = false;
    float m_fMax = 0.0f, m_fMin = 0.0f, m_fMean = 0.0f;
    float m_Dir1[3] = {1, 0, 0}, m_Dir2[3] = {0, 1, 0}, m_Normal[3] = {0, 0, 1};

private:
    CQNLPrincCurvature m_Curvature;
};
