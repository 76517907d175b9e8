#pragma once
// "Material Thickness" (33662): the finished construction elements (group "CastConst"),
// merged, coloured by their distance to the model ("GingivaModel", else "FixedModel") and
// every "RetentionOffset": red at 0, yellow at 0.4, green from 0.8 mm; a vertex with no
// reference surface within 5 mm keeps 5.0. The elements are hidden while the tool is open
// (the reference stays visible) and shown again when it closes. Without a model the opener
// says so (kNoModel) and the tool does not open.

#include <vector>

#include "casting/analysis/CCastValueMeshTool.h"

class CAnaMatThicknessDlg : public CCastValueMeshTool {
public:
    // Reach of the thickness search and the value of a vertex without a reference in it.
    static constexpr float kUnmeasured = 5.0f;
    static constexpr const char* kNoModel = "There is no model to measure the material thickness against.";

    // The application's material-thickness state becomes 1.
    CAnaMatThicknessDlg();

    bool OnInitDialog() override;
    void PostNcDestroy() override;

    std::vector<CQNLObject*> m_Construction;
    // The model and the retention offsets, merged.
    CObjTriMesh m_Reference;

protected:
    void VertexColour(size_t v, float* rgb) const override;
};
