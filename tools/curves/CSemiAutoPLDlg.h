#pragma once
// The semi-automatic preparation-line tool (command 33370, empty template 357): the user picks
// points around a stump; from the last fixed point to the mouse a live path follows the
// curvature of the model (the straight shortest path while CTRL is held); a left click fixes
// the path up to the clicked point, SHIFT with a click takes the last piece back, the right
// button closes the line once the mouse is back near the first point, and ENTER cuts the model
// along the line into "Cap" and "Jaw" and stores the line ("Prepline"). ESC closes the tool.
//
// States: 0 no point yet, 2 drawing, 3 the left button still down after fixing a point, 5 the
// line closed (waiting for ENTER).

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshops/clip/CQNLCalcAStar.h"
#include "objects/CObjPtCloud.h"

class CObjTriMesh;

class CSemiAutoPLDlg : public CInteractionDlg {
public:
    CSemiAutoPLDlg();
    ~CSemiAutoPLDlg() override = default;

    bool OnInitDialog() override;
    // ENTER finishes in state 5, ESC escapes; neither reaches the dialog's own keys.
    bool PreTranslateKey(unsigned key) override;
    // The model gets its colour back.
    void PostNcDestroy() override;

    void OnScreenClick(int x, int y, unsigned flags) override;
    void DrawOverlay() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnInteractionStateEnd(int redraw) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    bool WantsCameraDrag() override { return m_CameraDrag != 0; }
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, int repeat, unsigned flags) override;

    bool PickModelPoint(int x, int y, int& triangle, float* point);
    int PickPoint(int x, int y);
    void UpdatePreview();
    void FixSegment(const float* point, int triangle);
    void UndoSegment();
    void CloseLine();
    // Cuts the model and stores the results; destroys the window.
    void Finish();
    void ProjectOntoModel(CObjPtCloud* polyline);

    CObjTriMesh* m_Model = nullptr;
    int m_SavedColor = 0;
    int m_State = 0;
    unsigned char m_CameraDrag = 0;
    unsigned char m_UseCurvature = 1;
    CObjPtCloud m_Line;
    CObjPtCloud m_Preview;
    float m_StartPoint[3] = {0, 0, 0};
    float m_SegStartPoint[3] = {0, 0, 0};
    int m_SegStartTri = -1;
    float m_MousePoint[3] = {0, 0, 0};
    int m_MouseTri = -1;
    std::vector<int> m_SegmentStarts;
    std::vector<int> m_SegmentTriangles;
    CQNLCalcAStar m_AStar;

private:
    void RedrawView();
    void MoveCursorTo(const float* point);
};

// Opens the tool on the model; null when its window could not be created.
CSemiAutoPLDlg* QnlOpenSemiAutoPrepline(CObjTriMesh* model);
