#pragma once
// A list of triangulated-cloud points, not owned: one cell of the duplicate-point grid and
// the grid's query result.

#include <vector>

class CSTLDuplexPoint;

class CSTLDuplexPointArray {
public:
    virtual ~CSTLDuplexPointArray() = default;
    std::vector<CSTLDuplexPoint*> m_Points;
};
