#pragma once
// The small point record of the indexed point cloud: a position only. Clouds hold their points
// by pointer so that several clouds (a cloud and the results of its neighbourhood queries) can
// share them.

class CQNLPoint {
public:
    CQNLPoint() = default;
    CQNLPoint(float px, float py, float pz) : x(px), y(py), z(pz) {}
    virtual ~CQNLPoint() = default;

    // The three coordinates.
    void GetCoords(float& px, float& py, float& pz) const
    {
        px = x;
        py = y;
        pz = z;
    }

    float x = 0, y = 0, z = 0;
    // A free mark for the algorithms that walk a cloud (region growing: 1 not yet reached).
    int mark = 0;
};
