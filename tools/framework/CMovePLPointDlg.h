#pragma once
// The move-prep-line-point tool (hidden template 357), opened by the slice meshing of a stump
// after it meshed the slices: SHIFT and the left button pick the chosen point of one slice; a
// drag with the right button moves it along its slice, the chosen points of the three slices on
// either side follow along the lines towards the chosen points four slices away, and the
// affected strips are meshed again at once. All changes of one session form one undo step.
// A drag before the first pick, or with fewer than 4 slices, is refused. ESC ends the tool.

#include <memory>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPointCloud.h"

class CObjTriangCloud;
class CStructuredTriangulation;

class CMovePLPointDlg : public CInteractionDlg {
public:
    // The tool owns the triangulation from now on.
    CMovePLPointDlg(std::unique_ptr<CStructuredTriangulation> triangulation, CObjTriangCloud* result);
    ~CMovePLPointDlg() override;

    // Slice points as view markers, the chosen points as the red marker cloud, view state 4.
    bool OnInitDialog() override;
    // Unused points of the result deleted, markers cleared, the hidden source shown again.
    void PostNcDestroy() override;
    void OnShiftLButtonDown(int x, int y) override;
    void OnRightDrag(int x, int y, unsigned flags) override;

    // One drag step of slice s to the slice point nearest to the ray through P (world point
    // at depth 0.1 of the cursor) along the view direction; false when refused.
    bool MovePoint(int s, const float* P);
    // The slice nearest to that ray among the chosen points.
    int PickSlice(const float* P) const;

    std::unique_ptr<CStructuredTriangulation> m_pTriangulation;
    CObjTriangCloud* m_pResult = nullptr;
    CObjPointCloud m_Markers{0, true};
    CQNLObject* m_pHiddenSource = nullptr;
    int m_nPickedSlice = -1;
    int m_nLastSlice = -1;
    int m_nLastPoint = -1;
    // The undo step of this session was started.
    bool m_bUndoStarted = false;

private:
    void UnProjectCursor(int x, int y, float* P) const;
    void BeginUndoOnce();
    void ShowMarkers();
};
