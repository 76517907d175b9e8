#pragma once
// Modeless dialog 401 "Curvatures": the section-curvature records of a mesh's vertices, one line
// per vertex (mean, highest positive, lowest non-positive, lowest positive, highest
// non-positive, valid) under a summary of the valid records' mean range.

#include <vector>

#include "analysis/CSliceCurvature.h"
#include "tools/measuring/CValueListWindow.h"

class CQNLObject;

class CCurvaturePlotDlg : public CValueListWindow {
public:
    enum { IDD = 401 };

    // The window is opened on the selection the command ran on.
    explicit CCurvaturePlotDlg(const std::vector<CQNLObject*>& selection = {})
        : CValueListWindow(IDD), m_Selection(selection)
    {
    }

    void SetCurvatures(const std::vector<CSliceCurvature>& curvatures) { m_Curvatures = curvatures; }
    const std::vector<CSliceCurvature>& GetCurvatures() const { return m_Curvatures; }
    const std::vector<CQNLObject*>& GetSelection() const { return m_Selection; }

protected:
    std::string Summary() const override;
    std::vector<std::string> Lines() const override;

private:
    std::vector<CQNLObject*> m_Selection;
    std::vector<CSliceCurvature> m_Curvatures;
};
