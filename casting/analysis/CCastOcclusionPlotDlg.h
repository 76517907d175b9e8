#pragma once
// "Occlusion Plot" (33626, Ctrl+O): the model ("FixedModel", else "BlockedModel", else
// "WorkModel") and the finished construction elements (group "CastConst"), merged in that
// order, coloured by their distance downward (-z) to the surface of "Antagonist": green at 0,
// yellow at 0.25, red above 0.5 mm; a vertex the antagonist does not enclose along -z, +y and
// -y (or one below its lowest point) keeps 0 and its object's colour. The measured objects and
// the antagonist are hidden while the tool is open; ENTER shows the antagonist in turn at
// transparency 0.75, 0.5, 0.25, opaque and hidden again. Closing restores every visibility and
// the antagonist's transparency and display mode. Without a model the elements are measured
// alone.

#include <vector>

#include "casting/analysis/CCastValueMeshTool.h"

class CCastOcclusionPlotDlg : public CCastValueMeshTool {
public:
    // The application's occlusion-plot state becomes 1.
    CCastOcclusionPlotDlg();

    // Merges, measures, hides; the tool is active afterwards.
    bool OnInitDialog() override;
    // Restores the scene; the application's state goes back to 0.
    void PostNcDestroy() override;
    // ENTER: the next antagonist display; otherwise as the base.
    void OnKeyDown(unsigned key, int repeat, unsigned flags) override;
    void ToggleAntagonist() override { NextAntagonistDisplay(); }

    // Counter + 1 modulo 5: 1, 2, 3 transparent (0.75, 0.5, 0.25), 4 opaque Gouraud, 0 hidden.
    void NextAntagonistDisplay();

    // The measured objects (model first) and the vertex count of objects 0..i.
    std::vector<CQNLObject*> m_Measured;
    std::vector<int> m_CumulativeCounts;
    CObjTriMesh* m_pAntagonist = nullptr;
    float m_fSavedTransparency = 0.0f;
    int m_nSavedDisplayMode = 0;
    int m_nSavedAntagonistVisibility = 1;
    int m_nAntagonistDisplay = 0;

protected:
    void VertexColour(size_t v, float* rgb) const override;

private:
    // The distance of every merged vertex to the antagonist along -z (0: not measured).
    void MeasureDistances();
};
