#pragma once
// Cone primitive (type code 11): base centre and radius, top centre and radius, drawn as a GLU
// cylinder with two radii (no end discs).

#include <string>

#include "core/model/CQNLObject.h"

class CObjCone : public CQNLObject {
public:
    // Type 11, display mode 13, zero geometry until the producer sets it.
    explicit CObjCone(int id);
    ~CObjCone() override = default;

    void SetBaseCenter(float x, float y, float z);
    void GetBaseCenter(float& x, float& y, float& z) const;
    void SetBaseRadius(float radius) { m_fBaseRadius = radius; }
    float GetBaseRadius() const { return m_fBaseRadius; }
    void SetTopCenter(float x, float y, float z);
    void GetTopCenter(float& x, float& y, float& z) const;
    void SetTopRadius(float radius) { m_fTopRadius = radius; }
    float GetTopRadius() const { return m_fTopRadius; }
    // d = top - base, not normalised.
    void GetAxis(float& x, float& y, float& z) const;

    // Moves both centres.
    void Transform(const CQNLQTrafo& trafo) override;
    int Duplicate() override;
    // Wireframe (24 slices, 2 stacks, stippled axis) or shaded; no label.
    void Draw(int mode, int labelPass) override;
    // "Base radius: ", "Base center: ", "Top radius: ", "Top center: ".
    void GetInfo(std::string& text) override;
    // 32 bytes: base centre, base radius, top centre, top radius. Read returns false (cone
    // unchanged) for a short record.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of 100 points on each of the two circles.
    void CalcBoundingBox() override;

private:
    float m_Base[3] = {0, 0, 0};
    float m_fBaseRadius = 0.0f;
    float m_Top[3] = {0, 0, 0};
    float m_fTopRadius = 0.0f;
};
