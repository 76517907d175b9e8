#pragma once
// Stateless single-precision geometry routines (vectors, distances, intersections, triangle
// measures, rotations). Every algorithm object embeds one (CQNLBase::m_MathCore) and calls it
// through m_pMath.

class CQNLMathCore {
public:
    CQNLMathCore() = default;
    virtual ~CQNLMathCore() = default;
};
