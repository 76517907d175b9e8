#pragma once
// What the document asks of each of its views: an update with hint 0 (fit the camera to the
// visible, unlocked objects and the active tool, then redraw) or 1 (redraw only); both refresh
// the main window title.

class CQNLDocView {
public:
    virtual ~CQNLDocView() = default;
    virtual void OnUpdate(int hint) = 0;
};
