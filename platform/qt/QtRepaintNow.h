#pragma once
// Painting a widget at once in a window that holds an OpenGL view. Such a window composes all
// of itself (the view's picture and every other widget) each time it paints, and it also does
// so for a paint request left waiting in the event queue when a repaint has already painted
// what the request was for: one needless composition of the whole window per repaint (with a
// software OpenGL that costs about as much as the repaint itself).

class QWidget;

// Repaints the widget at once (with everything else of its window that waits to be painted) and
// drops the window's waiting paint request that this repaint answers. Where the window composed
// a moment ago and the repaint has to wait, the repaint posts a request of its own.
void QnlQtRepaintNow(QWidget* widget);
