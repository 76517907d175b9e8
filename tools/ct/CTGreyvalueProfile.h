#pragma once
// The grey-value profile of a CT image stack in its chart window: what the section line tool
// (its grey-value mode) and any other caller with two picked points open.

class CQNLCTImageStack;
class CShowHistogramWnd;

// Cuts the view lines through a and b (along dir) with the stack's current slice, samples the
// grey values between the two points and opens a modeless "Greyvalue Profile" chart of them
// (index 0 .. count - 1), which deletes itself when closed. Returns the window, or null when
// the view runs parallel to the slice or the window cannot be created.
CShowHistogramWnd* ShowGreyvalueProfile(CQNLCTImageStack& stack, const float* a, const float* b, const float* dir);
