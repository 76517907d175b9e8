#pragma once
// A function object of the mesh reduction family that carries working state only: the command
// dispatcher makes one for every command it runs, beside its other function objects, and
// nothing calls an operation on it. Its fields keep their start values for its whole life.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLSimplifyMesh : public CQNLBase {
public:
    // Counter 0, empty vectors, then 0, -1.0, 0, 1 and the number of processors.
    CQNLSimplifyMesh();
    // The vectors (and every inner vector's storage) are freed with the object.
    ~CQNLSimplifyMesh() override = default;

    int m_nCounter = 0;
    std::vector<int> m_Items;
    std::vector<std::vector<int>> m_Groups;
    std::vector<int> m_Marks;
    int m_nFirst = 0;
    float m_fLimit = -1.0f;
    int m_nSecond = 0;
    int m_nStep = 1;
    int m_nProcessors = 1;
};
