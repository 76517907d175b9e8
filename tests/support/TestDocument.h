#pragma once
// A process-wide headless document installed as the application context, so that objects and
// algorithm objects constructed afterwards add their results to it. Call TestDocument() before
// the first framework object of the test is constructed (the context is captured once).

#include "app/CQNLDoc.h"
#include "platform/CQNLAppContext.h"

inline CQNLDoc& TestDocument()
{
    static CQNLDoc* doc = [] {
        CQNLDoc* d = new CQNLDoc();
        static CQNLFixedAppContext context(d, nullptr, nullptr);
        SetQnlAppContext(&context);
        return d;
    }();
    return *doc;
}
