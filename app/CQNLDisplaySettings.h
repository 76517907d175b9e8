#pragma once
// The application's display settings as the views and their camera read them at paint time:
// "Inverse", "Modern", "HiddenLine", "Reduce", "DefaultPtSize", "Reflection" and the grid
// switch. All 0 while no application is installed.

#include "app/CQNLApp.h"

struct CQNLDisplaySettings {
    int inverse = 0;
    int modern = 0;
    int hiddenLine = 0;
    int reduce = 0;
    int defaultPtSize = 0;
    int grid = 0;
    float reflection = 0;

    static CQNLDisplaySettings Current()
    {
        CQNLDisplaySettings s;
        if (const CQNLApp* app = QnlGetApp()) {
            s.inverse = app->m_nInverse;
            s.modern = app->m_nModern;
            s.hiddenLine = app->m_nHiddenLine;
            s.reduce = app->m_nReduce;
            s.defaultPtSize = app->m_nDefaultPtSize;
            s.grid = app->m_nGrid;
            s.reflection = app->m_fReflection;
        }
        return s;
    }
};
