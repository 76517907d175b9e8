#pragma once
// The stump viewer of the preparation-line detection (window 349 "PL-Debug"): the radial
// slices with their section points ("Raw") and ordered profiles ("Sorted"), the classified
// profile points or, with "Correct", the candidates by class ("Class1" to "Class3"), the
// undercut points ("U-Cut"), the tracked parts and each slice's tracked point ("PL"), the final
// line ("PL fin."), the undercut border lines and the model ("Object"). See CPLDebugFrame for
// the slice selection and the display modes.

#include <memory>
#include <vector>

#include "prepline/PLSlice.h"
#include "tools/prepline/CPLDebugFrame.h"

class CPLDebugDlg : public CPLDebugFrame {
public:
    // The viewer's copy of one slice.
    struct Slice {
        std::unique_ptr<CObjPtCloud> m_pProfile;    // the section points
        std::unique_ptr<CObjPtCloud> m_pSorted;     // the ordered profile
        std::unique_ptr<CObjPtCloud> m_pCandidates;
        float m_Rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        float m_Translation[3] = {0, 0, 0};
        std::vector<int> m_Classes; // per ordered-profile point
        std::vector<int> m_Scores;  // per candidate
        CQNLPt m_LinePt;            // the tracked point
        CQNLPt m_FinalPt;           // the final line's point; its normal is a direction
        CObjPtCloud m_Undercuts;    // pairs of undercut points; normals are directions
    };

    CPLDebugDlg() = default;

    // Copies the model's points, the slices, the found line (closed by repeating its first
    // point) and the undercut border lines (optional); nothing passed is kept or changed.
    void SetSlices(const CObjPtCloud& model, const std::vector<PLSlice>& slices, const CObjPtCloud& foundLine,
                   const std::vector<CObjPtCloud*>* borders);

    // The points of the published line parts of type 1 or 2 that cross slice c, in its slice
    // coordinates.
    void CollectPartCrossings(int c, std::vector<CQNLPt>& out) const;
    // The colour of a class code, false for codes that are never drawn.
    static bool ClassColour(int code, float rgb[3]);

    const std::vector<Slice>& GetSlices() const { return m_Slices; }
    const std::vector<Slice>& GetModelSlices() const { return m_ModelSlices; }
    const CObjPtCloud& GetFoundLine() const { return m_FoundLine; }
    const CObjPtCloud& GetModelInSlice() const { return m_ModelInSlice; }
    const std::vector<std::unique_ptr<CObjPtCloud>>& GetBorders() const { return m_Borders; }

protected:
    int SliceCount() const override { return static_cast<int>(m_Slices.size()); }
    void SetInitialStates() override;
    void MapModelToSlice() override;
    void DrawSingleSlice() override;
    void DrawAllSlices() override;
    const CObjPtCloud* CurrentProfile() const override;
    bool UpdatesViewsOnClose() const override { return true; }

private:
    void DrawClasses(const Slice& slice, int button);
    void DrawUndercuts(const Slice& slice, bool directions);

    std::vector<std::unique_ptr<CObjPtCloud>> m_Borders;
    std::vector<Slice> m_Slices;      // slice coordinates
    std::vector<Slice> m_ModelSlices; // the same in model coordinates
};
