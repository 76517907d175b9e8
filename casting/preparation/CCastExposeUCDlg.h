#pragma once
// The Expose Undercuts tool (33619, template 503): where the block-out filled an undercut that
// the framework must use, the user erases block-out material with a spherical eraser. SHIFT and
// the left button drag it over "BlockedModel"; the material inside the swept eraser goes, but
// never below the working model's surface. Both models work as voxel volumes (0.1983 mm); the
// new "BlockedModel" (group "Modelled", scan id 1) and "WorkModel" are their surfaces, the
// blocked model's vertices keeping the working model's states on its surface, -1 elsewhere. OK
// keeps both (undo step "Expose Undercuts"), Cancel brings the former two back. The eraser, the
// capsule strokes, the radius by the wheel and the disc are the mesh-modelling brush's.

#include "tools/modelling/CQNLMeshModellingDlg.h"

class CCastExposeUCDlg : public CQNLMeshModellingDlg {
public:
    enum { IDD = 503 };
    static constexpr float kVoxel = 0.1983f;
    // Hover hits closer than this to the last one are ignored (mm).
    static constexpr float kHoverSpacing = 0.5f;

    CCastExposeUCDlg();

    bool OnInitDialog() override;
    // The blocked volume meshed whole; an empty result is refused with a message.
    void OnOK() override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    // The depth follows the radius: radius / 5.
    void ChangeRadius(float delta) override;
    void RadiusLimits(float& lo, float& hi) const override;

    // One eraser stamp at the contact point p, the eraser's centre (radius - depth) along the
    // view axis n: 1 the stroke's first centre (only recorded), 0 erased, -1 failed.
    int Stamp(const float* p, const float* n);

    CObjTriMesh* m_pWorkModel = nullptr;
    CObjTriMesh* m_pBlockedModel = nullptr;
    // The new "WorkModel": the working model's volume meshed.
    CObjTriMesh* m_pRemeshedWork = nullptr;
    CQNLExtMCGrid m_WorkVolume;
};
