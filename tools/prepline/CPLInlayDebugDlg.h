#pragma once
// The viewer of the slice-based line searches of inlays and of the equator (window 349
// "PL-Debug"), with the data in one of four kinds: 0 the inlay detection from slices (all in
// model coordinates), 1 the detection from radial sections (all in slice coordinates), 2 the
// detection from curve-aligned sections (profiles in slice coordinates, candidates and line
// points in model coordinates, and a second set of records shown with "Planes"), 3 the equator
// of a stump (all in slice coordinates). The viewer makes both coordinate sets of every slice
// once; it shows the section points ("Raw"), the ordered profiles coloured by slice kind
// ("Sorted"), the classes, the chosen points and the tracked parts ("PL"), the final points and
// the found line ("PL fin.") and the model ("Object"). It opens on all slices.

#include <vector>

#include "prepline/CQNLPLInlaySlice.h"
#include "tools/prepline/CPLDebugFrame.h"

class CPLInlayDebugDlg : public CPLDebugFrame {
public:
    CPLInlayDebugDlg() = default;

    // Copies and prepares the data of the kind (0 .. 3); the planes records are read only for
    // kind 2. Nothing passed is kept or changed.
    void SetData(const CObjPtCloud& model, const std::vector<CQNLPLInlaySlice>& slices, const CObjPtCloud& line,
                 int kind, const std::vector<CQNLPLInlaySlice>* planes);

    bool OnInitDialog() override;
    void OnButtonClicked(int id) override;

    int GetDataKind() const { return m_nKind; }
    const std::vector<PLDebugSlice>& GetPlanes() const { return m_Planes; }
    bool PlanesShown() const { return IsOn(IDC_UCUT); }
    // The colour of a class code in the viewer's data kind; false when the kind does not list it.
    bool ClassColour(int code, float rgb[3]) const;

protected:
    int SliceCount() const override;
    const CObjPtCloud* CurrentProfile() const override;
    int InitialShowAll() const override { return 1; }
    void SetInitialStates() override;
    void MapModelToSlice() override;
    void DrawSingleSlice() override;
    void DrawAllSlices() override;

private:
    void OnPlanes();
    // The class display of the record for the codes.
    void DrawClassCodes(const PLDebugSlice& slice, const std::vector<int>& codes);
    // The class displays of the three buttons with the codes of the data kind.
    void DrawClassButtons(const PLDebugSlice& slice, bool withClass3);
    void DrawSortedByKind(const CObjPtCloud* sorted, int kind, bool current);
    void DrawObjectByKind(const CObjPtCloud* points, int kind, bool highlighted);
    void DrawPartPoints(int c);
    void DrawPartPointStates();
    // The candidates of the record whose score is the code, as an ordered profile.
    void DrawCorrectedClassLine(const PLDebugSlice& slice, int code);
    void DrawPlanesPass(bool allSlices);

    int m_nKind = 0;
    int m_nSavedSliceIndex = 0;
    int m_nSavedPlanesIndex = 0;
    std::vector<PLDebugSlice> m_Planes;
};
