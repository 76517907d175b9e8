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
    using Slice = PLDebugSlice;

    CPLDebugDlg() = default;

    // Copies the model's points, the slices, the found line (closed by repeating its first
    // point) and the undercut border lines (optional); nothing passed is kept or changed.
    void SetSlices(const CObjPtCloud& model, const std::vector<PLSlice>& slices, const CObjPtCloud& foundLine,
                   const std::vector<CObjPtCloud*>* borders);

    // The colour of a class code, false for codes that are never drawn.
    static bool ClassColour(int code, float rgb[3]);

    const std::vector<std::unique_ptr<CObjPtCloud>>& GetBorders() const { return m_Borders; }

protected:
    void SetInitialStates() override;
    void MapModelToSlice() override;
    void DrawSingleSlice() override;
    void DrawAllSlices() override;
    bool UpdatesViewsOnClose() const override { return true; }

private:
    void DrawClasses(const Slice& slice, int button);
    void DrawUndercuts(const Slice& slice, bool directions);

    std::vector<std::unique_ptr<CObjPtCloud>> m_Borders;
};
