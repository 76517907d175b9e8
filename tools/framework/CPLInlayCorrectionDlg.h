#pragma once
// The preparation-line correction dialog (template 358, a button column): finds the line of one
// scanned object (a stump or an inlay cavity) with the detector of its mode, lets the user redraw
// it freehand, correct a stretch of it by a stroke or (stump mode) re-track it through an
// alternative point, step back and forth through the versions, and on Accept cuts the object
// along the line into "Jaw" and "Cap" parts with the line as "Prepline" (a mesh model also gets
// the line laid into it as "New Prepline"). Cancel leaves the document as it was.
//
// Detection modes: -1 none (only Freehand), 0 stump, 1 inlay (the model read as a point list;
// a mesh as its vertex cloud), 2 inlay from curve-aligned sections. Drawing states: 0 closed,
// 1 idle, 2 correction stroke, 3 stroke finished, 4 freehand, 5 freehand segment committed,
// 6 choosing an alternative.
//
// A cut that fails keeps the dialog open with its line, and the document with its previous
// undo step. The dialog owns itself.

#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLCorrectionInlay.h"
#include "prepline/CQNLPLDetection.h"

class CPLInlayCorrectionDlg : public CInteractionDlg {
public:
    CPLInlayCorrectionDlg();
    ~CPLInlayCorrectionDlg() override;

    // Detection, buttons and hint by its result, the model grey, state 1.
    bool OnInitDialog() override;
    // Accept: the cut along the working line.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    // ESC in the dialog goes to the element's escape, not to Cancel.
    bool PreTranslateKey(unsigned key) override;

    // Element operations.
    void OnScreenClick(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void OnInteractionStateEnd(int redraw) override;
    void OnEscape(unsigned key, int repeat, unsigned flags) override;
    bool WantsCameraDrag() override { return m_bCameraDrag != 0; }
    void DrawOverlay() override;

    // The detection of the mode into a new working line; its result (0 found).
    int DetectLine();
    // The cut along the working line; its result (negative: failed, nothing changed).
    int SegmentModel();

    // Buttons.
    void OnFreehand();
    void OnCorrect();
    void OnAlternatives();
    void OnVersion(int step);

    // State.
    int m_nDetectionMode = -1;
    unsigned char m_bExtendedTracking = 0;
    CQNLPLCorrectionInlay m_CurveTool;
    CQNLObject* m_pModel = nullptr;
    int m_nSavedModelColor = 0;
    CObjPtCloud* m_pWorkingLine = nullptr;
    std::vector<CObjPtCloud*> m_Versions;
    int m_nVersionIndex = -1;
    CObjPtCloud m_StrokePoints;
    CObjPtCloud m_StrokePreview;
    CObjPtCloud m_DrawnLine;
    CObjPtCloud m_Alternatives;
    std::vector<int> m_SegmentStarts;
    float m_Cursor[3] = {0, 0, 0};
    float m_Start[3] = {0, 0, 0};
    int m_nState = 0;
    float m_fPickTolerance = 0;
    int m_nCorrectionFrom = -1;
    int m_nCorrectionTo = -1;
    unsigned char m_bCameraDrag = 0;
    unsigned char m_bFreehand = 0;

protected:
    // The preparation-line services the dialog drives (the detection issue's detectors); a
    // test replaces them. Each answers 0 on success.
    virtual int RunDetector(CObjPtCloud* line);
    virtual int TrackAlternative(int slice, int point, CObjPtCloud* line);
    virtual void CollectAlternatives(CObjPtCloud& out);
    virtual int SegmentCloud(CObjPtCloud* model, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw);

    CQNLPLDetection m_StumpDetector;
    CQNLPLDetectionInlay3 m_CurveDetector;
    CQNLPLDetectionInlay m_InlayDetector;

private:
    // The cursor at depth 0.1, the view direction, and the pick tolerance of the cursor.
    void Cursor(int x, int y);
    void ViewDirection(float* v) const;
    float PickTolerance(int x, int y) const;
    // The foot of p on the plane through the cursor point perpendicular to the view direction.
    void FootOnViewPlane(const float* p, float* foot) const;
    void AppendStrokePoint(const float* p);
    // The last point of the drawn line, or the start point while it is empty.
    void LastDrawnPoint(float* p) const;
    void Commit();
    void ShowHint();
    void EnableEditButtons();
    void RemoveLastSegment(int x, int y);
    void Redraw();
    void Repaint();
    // The model's points as a point list (its own, or a mesh's vertices); null for other kinds.
    CObjPtCloud* ModelCloud();

    CObjPtCloud m_ModelVertices;
};

// Opens the correction dialog on the object with the detection mode.
void QnlOpenPLCorrection(CQNLObject* model, int mode, unsigned char extendedTracking);
