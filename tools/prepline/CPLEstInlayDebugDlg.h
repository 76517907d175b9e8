#pragma once
// The viewer of the inlay line estimation (window 349 "PL-Debug"): the slices' section points
// ("Raw" and "Sorted" show the same), the classified points or, with "Correct", the candidates
// by class, the point the estimation chose in each slice ("PL"), the final point with its
// direction and the estimated line ("PL fin.") and the model ("Object"). "U-Cut" has nothing to
// show here. See CPLDebugFrame for the slice selection and the display modes.

#include <vector>

#include "prepline/CQNLPLInlaySlice.h"
#include "tools/prepline/CPLDebugFrame.h"

class CPLEstInlayDebugDlg : public CPLDebugFrame {
public:
    CPLEstInlayDebugDlg() = default;

    // Copies the model's points, the slices and the estimated line (closed by repeating its
    // first point); nothing passed is kept or changed.
    void SetSlices(const CObjPtCloud& model, const std::vector<CQNLPLInlaySlice>& slices, const CObjPtCloud& line);

protected:
    void SetInitialStates() override;
    void MapModelToSlice() override;
    void DrawSingleSlice() override;
    void DrawAllSlices() override;
    bool SwitchRedraws(int id) const override { return id != IDC_UCUT; }

private:
    void DrawClasses(const PLDebugSlice& slice);
};
