#pragma once
// The parts of a point set connected by steps shorter than a radius: two points belong to one
// part when a chain of points leads from one to the other with every step's squared length
// below the squared radius. The points are binned into cubic cells at least as large as the
// radius, so each point's neighbours lie in its own cell or the 26 around it; the cells are
// joined in parallel by a lock-free union-find whose result does not depend on the threads.

#include <vector>

class CQNLPoint;

class CQNLRadiusComponents {
public:
    // For each point the number of its part, parts numbered 0, 1, ... in the order of their
    // first point. A radius of 0 or less, and a point with a coordinate that is not finite,
    // gives parts of one point.
    static std::vector<int> Label(const std::vector<CQNLPoint*>& points, float radius);
};
