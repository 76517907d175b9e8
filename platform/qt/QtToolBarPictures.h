#pragma once
// Paints the tool-bar pictures (platform/QnlToolBarPictures.h) with Qt.

#include <QIcon>
#include <QPainter>

#include <string>

// Paints the picture script on the painter's 32 x 32 grid (scaled by the painter). False, with
// the reason, for a script step it does not know or a step short of numbers (painting stops
// there).
bool QnlPaintPicture(QPainter& painter, const char* script, std::string* error = nullptr);
// The command's button icon at size x size pixels; a null icon when it has no picture.
QIcon QnlToolBarIcon(unsigned id, int size);
