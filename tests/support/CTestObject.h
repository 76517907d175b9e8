#pragma once
// A minimal concrete workspace object for tests of the object base, the object list and the
// undo: a point at a given centre, with no record of its own.

#include "core/model/CQNLObject.h"

class CTestObject : public CQNLObject {
public:
    explicit CTestObject(std::string name = "Obj", std::string group = "", int type = 2)
    {
        SetName(std::move(name));
        SetGroupName(std::move(group));
        SetType(type);
        SetDisplayMode(kGouraud);
        ++s_nAlive;
    }
    ~CTestObject() override { --s_nAlive; }

    void SetCenter(float x, float y, float z)
    {
        m_fc[0] = x, m_fc[1] = y, m_fc[2] = z;
        m_bCenterValid = false;
    }
    int CalcCenter() override
    {
        for (int i = 0; i < 3; ++i)
            m_Center[i] = m_fc[i];
        m_bCenterValid = true;
        return 0;
    }
    float PickDistance(const float*, const float*, float, int& element, int& second, float*) override
    {
        element = 0;
        second = 0;
        return m_fPickResult;
    }
    void Draw(int, int) override {}
    void GetInfo(std::string& text) override { text = "test object"; }
    bool Read(CFile&) override { return true; }
    bool Write(CFile&) override { return true; }
    void CalcBoundingBox() override {}

    float m_fPickResult = 2.5f;
    // Number of test objects alive (to check ownership: nothing leaks, nothing is freed twice).
    static inline int s_nAlive = 0;

private:
    float m_fc[3] = {0, 0, 0};
};
