#pragma once
// Modeless window 339 "Slicing", the slice analysis: the cross sections of the source objects
// along the plane's normal, one slice at a time. The opener sets the objects, the plane's
// point and normal, the no-point-list flag, the slice distance and the neighbourhood factor,
// then creates the window; opening it cuts the sections (CQNLSlicing), hides the sources and
// shows the slice through the plane point.
//
// The vertical slider 1334 (the highest slice at the top) and the position edit 1017 choose the
// slice (1 to the slice count); the view turns about the centre of the slice's points; SHIFT
// picks on the polylines measure one point or the distance of two; "Store" 1333 keeps copies of
// the slice's polylines, which OK adds to the document ("Keep old data" dialog "Slice Objects",
// undo step "Slice Objects"). "Show Objects" 1005 draws the sources faintly. Closing gives the
// sources their visibility and the view its rotation point back.

#include <memory>
#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "meshing/CQNLSlicing.h"

class CObjPtCloud;

class CAnaSliceObjDlg : public CInteractionDlg {
public:
    enum {
        IDD = 339,
        IDC_POSITION = 1017,
        IDC_SHOW_OBJECTS = 1005,
        IDC_STORE = 1333,
        IDC_SLIDER = 1334,
    };

    // Picking kind; no slice, pick state 0.
    CAnaSliceObjDlg();
    ~CAnaSliceObjDlg() override;

    bool OnInitDialog() override;
    // Sets the OK flag and closes.
    void OnOK() override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditFocusLost(int id) override;
    void OnButtonClicked(int id) override;
    // Stores the kept polylines when OK was pressed, gives back visibility and rotation point.
    void PostNcDestroy() override;

    void OnPick(CQNLObject* object, int index, int code, float* hit, unsigned flags) override;
    void DrawOverlay() override;
    // The union of the current slice's polyline boxes; false without polylines.
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;

    // The slice shown, zero-based (position - 1), -1 when there is none.
    int GetCurrentSlice() const { return m_nPosition - 1; }
    int GetSliceCount() const { return m_nCount; }
    const CQNLSlicing& GetSlicing() const { return m_Slicing; }
    const std::vector<std::unique_ptr<CObjPtCloud>>& GetStored() const { return m_Stored; }

    float m_Point[3] = {0, 0, 0};
    float m_Normal[3] = {0, 0, 1};
    int m_nNoCloud = 0;
    float m_fSliceDistance = 0.1f;
    float m_fNeighbourhood = 1.0f;

    // Measuring: pick state 0 none, 1 one point, 2 two points, and the banner text.
    float m_First[3] = {0, 0, 0};
    float m_Second[3] = {0, 0, 0};
    int m_nPickState = 0;
    std::string m_Text;

private:
    // Makes the slice at the position current: pick state 0, rotation point its centroid.
    void SelectSlice();
    // Moves to the position (1 .. count) with slider and edit following.
    void MoveTo(int position);
    void DrawSourceObjects();
    void DrawSlice();
    void StoreSlicesInDocument();
    // The colour of an object as drawn here: its palette colour in colour mode 1, else its own.
    int ColorOf(const CQNLObject* object) const;

    CQNLSlicing m_Slicing;
    // The objects sliced; the element's own list holds the current slice's polylines, so that
    // picks find only those.
    std::vector<CQNLObject*> m_Sources;
    int m_nCount = 0;
    int m_nPosition = 0;
    std::vector<std::unique_ptr<CObjPtCloud>> m_Stored;
    int m_nStoreCounter = 0;
    bool m_bOK = false;
    std::vector<int> m_SavedVisibility;
    float m_SavedRotationPoint[3] = {0, 0, 0};
    bool m_bRotationSaved = false;
};
