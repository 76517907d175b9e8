/*
 * Samples grey values between two picked points and hands them to a new chart window.
 */
#include "tools/ct/CTGreyvalueProfile.h"

#include <vector>

#include "ct/CQNLCTImageStack.h"
#include "tools/framework/CShowHistogramWnd.h"

CShowHistogramWnd* ShowGreyvalueProfile(CQNLCTImageStack& stack, const float* a, const float* b, const float* dir)
{
    std::vector<float> values;
    if (!stack.ProfileBetweenRays(a, b, dir, values))
        return nullptr;
    auto* window = new CShowHistogramWnd("Greyvalue Profile");
    window->SetValues(values, 0, int(values.size()) - 1);
    if (!window->Create()) {
        // Without a window there is no closing to trigger the chart's self-deletion, so it is
        // freed here.
        delete window;
        return nullptr;
    }
    window->ShowWindow(1);
    return window;
}
