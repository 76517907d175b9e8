#pragma once
// The frame of the preparation-line detection's viewers (window 349 "PL-Debug"): the slice
// selection (track bar and edit), the two display modes (the current slice alone in its own
// coordinates, or all slices in model coordinates with "Show all"), the display switches, and
// what the viewer does to the document while it is open: every object is hidden and gets its
// own visibility back on closing (found by id, so that objects deleted meanwhile are skipped),
// and the view's rotation point is restored. A viewer keeps copies of everything it shows.
//
// The concrete viewer says how many slices it has, sets its switches at opening, maps the model
// into the current slice for "Object" and draws its two passes; the frame offers the drawing
// routines they share. Drawing saves and restores the GL point size and line width.

#include <memory>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"

// A viewer's copy of one slice (in slice or in model coordinates); it owns its lists, and a
// list the detection did not have stays missing.
struct PLDebugSlice {
    std::unique_ptr<CObjPtCloud> m_pProfile;    // the section points
    std::unique_ptr<CObjPtCloud> m_pSorted;     // the ordered profile
    std::unique_ptr<CObjPtCloud> m_pCandidates;
    float m_Rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_Translation[3] = {0, 0, 0};
    std::vector<int> m_Classes; // class code per point of the list the viewer classifies
    std::vector<int> m_Scores;  // per candidate
    CQNLPt m_LinePt;            // the point the tracking chose
    CQNLPt m_FinalPt;           // the final line's point; its normal is a direction
    CObjPtCloud m_Undercuts;    // pairs of undercut points; normals are directions
    int m_nKind = 0;            // slice kind of the inlay detections: -1 failed, 1 or 2
};

class CPLDebugFrame : public CInteractionDlg {
public:
    enum {
        IDD = 349,
        IDC_SLICE_SLIDER = 1334,
        IDC_SLICE_EDIT = 1017,
        IDC_NONE = 1036,
        IDC_RAW = 1033,
        IDC_SORTED = 1034,
        IDC_CLASS1 = 1355,
        IDC_CLASS2 = 1356,
        IDC_CLASS3 = 1357,
        IDC_CORRECT = 1362,
        IDC_PL = 1358,
        IDC_PL_FIN = 1359,
        IDC_UCUT = 1364,
        IDC_OBJECT = 1360,
        IDC_AXIS = 1363,
        IDC_SHOW_ALL = 1361,
    };

    CPLDebugFrame();

    bool OnInitDialog() override;
    void OnSliderMoved(int id, int pos) override;
    void OnEditFocusLost(int id) override;
    void OnButtonClicked(int id) override;
    void PostNcDestroy() override;
    void DrawOverlay() override;
    bool GetExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) override;
    bool CanClose(int ask) override { return true; }

    // -1 before opening and after closing.
    int GetCurrentSlice() const { return m_nCurrent; }
    int GetShowAll() const { return m_nShowAll; }
    // How many times the viewer asked the views to redraw.
    int GetRedrawCount() const { return m_nRedraws; }
    const std::vector<PLDebugSlice>& GetSlices() const { return m_Slices; }
    const std::vector<PLDebugSlice>& GetModelSlices() const { return m_ModelSlices; }
    const CObjPtCloud& GetFoundLine() const { return m_FoundLine; }
    const CObjPtCloud& GetModelInSlice() const { return m_ModelInSlice; }

    // The colour of a line part's type in the tracked-parts display; false for type 7 (not
    // drawn) and for types outside 1 .. 8 (the current colour).
    static bool TrackPartColour(int type, float rgb[3]);
    // The points of the published line parts of type 1 or 2 that cross slice c, in its slice
    // coordinates (the frame of m_Slices[c]).
    void CollectPartCrossings(int c, std::vector<CQNLPt>& out) const;

protected:
    virtual int SliceCount() const { return static_cast<int>(m_Slices.size()); }
    // The switches' states at opening.
    virtual void SetInitialStates() = 0;
    // "Object" switched on: the model mapped into the current slice's coordinates.
    virtual void MapModelToSlice() = 0;
    virtual void DrawSingleSlice() = 0;
    virtual void DrawAllSlices() = 0;
    // The current slice's profile in slice coordinates (its box is the single-slice extent).
    virtual const CObjPtCloud* CurrentProfile() const;
    // Whether closing updates the views (the stump viewer does).
    virtual bool UpdatesViewsOnClose() const { return false; }
    // Whether a click on the display switch redraws (a switch the viewer does not use does not).
    virtual bool SwitchRedraws(int id) const { return true; }

    bool IsOn(int id) const { return IsDlgButtonChecked(id) != 0; }
    void SetOn(int id, bool on) { CheckDlgButton(id, on ? 1 : 0); }
    void Redraw(int hint);
    int DefaultPointSize() const;

    // Shared drawing routines (sizes are the program's default point size plus the increment).
    void DrawAxisY();
    void DrawAxisZ();
    static void DrawVectorLine(const CQNLPt& p);
    void DrawPoint(const CQNLPt& p);
    // The points of the list as GL points of the size in the colour.
    void DrawPoints(const CObjPtCloud& points, int increment, float r, float g, float b);
    // The list as a polyline in the colour (closed with its display flag "Line closed").
    static void DrawPolyline(const CObjPtCloud& points, float r, float g, float b);
    void DrawProfile(const CObjPtCloud* profile, bool current);
    void DrawSortedProfile(const CObjPtCloud* profile, bool current);
    // The line parts the trackers published in the shared list, coloured by type.
    void DrawTrackParts();
    // The points of the list whose class code is the code, in the colour.
    void DrawClassCode(const CObjPtCloud* points, const std::vector<int>& codes, int code, const float* rgb);
    // What every pass draws first: "Axis" and "Object" of the single-slice or all-slices pass.
    void DrawPassStart(bool allSlices);
    // "PL fin." of one slice: the final point's direction in orange and the point in yellow.
    void DrawFinalPoint(const CQNLPt& p);
    // One strip through the slices' line points, back to the first.
    void DrawLineThroughSlices(const std::vector<PLDebugSlice>& slices);

    // The copy of a slice in model coordinates (lists, line and final point, undercuts), or with
    // toModel false the copy of a slice given in model coordinates in its slice coordinates.
    static PLDebugSlice ToModelSlice(const PLDebugSlice& slice, bool toModel = true);
    // A list mapped into model (R^T (q - t)) or slice coordinates (R p + t); none for none.
    static std::unique_ptr<CObjPtCloud> MapList(const CObjPtCloud* source, const float* R, const float* t, bool toModel);
    // Where the viewer opens: 1 in the all-slices pass.
    virtual int InitialShowAll() const { return 0; }
    // Goes to the slice of a set of count slices (track bar range, position, edit), quietly.
    void JumpToSlice(int slice, int count);
    // Keeps the model's points and the found line, closed by repeating its first point.
    void SetModelAndLine(const CObjPtCloud& model, const CObjPtCloud& foundLine);
    // The lowest and highest y over the slices' profiles.
    void SetProfileHeights(const std::vector<PLDebugSlice>& slices);
    // The model's points mapped into the slice's coordinates ("Object"), keeping the points'
    // other fields with keepAttributes, else with zero normals and default colour and state.
    void MapModelInto(const PLDebugSlice& slice, bool keepAttributes);

    // The viewer's copies of the slices in their own and in model coordinates.
    std::vector<PLDebugSlice> m_Slices;
    std::vector<PLDebugSlice> m_ModelSlices;
    // The model's points in model coordinates, and mapped into the current slice ("Object").
    CObjPtCloud m_Model;
    CObjPtCloud m_ModelInSlice;
    // The detected line, closed (its first point repeated at the end).
    CObjPtCloud m_FoundLine;
    float m_fLowestY = 0.0f;
    float m_fHighestY = 0.0f;

private:
    void SelectSlice(int slice, bool fromSlider);

    int m_nCurrent = -1;
    int m_nShowAll = 0;
    int m_nRedraws = 0;
    float m_RotationPoint[3] = {0, 0, 0};
    bool m_bRotationPointSaved = false;
    // Object id and visibility of every document object when the viewer opened.
    std::vector<std::pair<int, int>> m_SavedVisibility;
};

// Maps a point of slice coordinates (R p + t) into model coordinates: R^T (q - t), normal R^T n.
CQNLPt PLSliceToModel(const CQNLPt& q, const float* R, const float* t);
// A copy of the list (points and attributes); none for none.
inline std::unique_ptr<CObjPtCloud> PLCopyList(const CObjPtCloud* source)
{
    return source ? std::make_unique<CObjPtCloud>(*source) : nullptr;
}
// Maps a model point into slice coordinates: R p + t, normal R n.
CQNLPt PLModelToSlice(const CQNLPt& p, const float* R, const float* t);
