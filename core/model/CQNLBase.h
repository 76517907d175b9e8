#pragma once
// Root of every algorithm class and of the workspace objects: gives each object, without any
// constructor argument, the log monitor, the document, the active view, the application and
// its own geometry math core (reached through m_pMath).

#include <string>

#include "core/math/CQNLMathCore.h"

class CQNLMonitor;
class CQNLDoc;
class CQNLView;
class CQNLApp;

class CQNLBase {
public:
    CQNLBase();
    virtual ~CQNLBase() = default;

    // Derived objects are never copied member-wise (m_pMath must point into its own object);
    // copies are made by constructing a new object and filling it.
    CQNLBase(const CQNLBase&) = delete;
    CQNLBase& operator=(const CQNLBase&) = delete;

    CQNLMonitor* m_pMonitor;
    CQNLDoc* m_pDoc;
    CQNLView* m_pView;
    CQNLApp* m_pApp;
    CQNLMathCore m_MathCore;
    CQNLMathCore* m_pMath;
};

// A memory-use checkpoint placed around long phases; it records and logs nothing.
class CQNLMemory : public CQNLBase {
public:
    explicit CQNLMemory(std::string label) {}
    void Report(std::string label) {}
};
