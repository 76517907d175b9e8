/*
 * Turns a small text script into painted shapes and, from those, into tool-bar icons. The script
 * is split into tokens, then one loop reads each step with its numbers and either changes the
 * fill, pen, width or dash state or extends the current path. A paint step draws that path with
 * the state in force at that moment, so colours and widths must precede it. The icon function runs
 * a command's script on a transparent pixmap.
 */
#include "platform/qt/QtToolBarPictures.h"

#include <QPainterPath>
#include <QPixmap>

#include <sstream>
#include <vector>

#include "platform/QnlToolBarPictures.h"
#include "platform/StrFormat.h"

namespace {

// "#RRGGBB" or "#RRGGBBAA".
bool ParseColour(const std::string& text, QColor& colour)
{
    if (text.size() != 7 && text.size() != 9)
        return false;
    bool ok = false;
    const unsigned value = QString::fromStdString(text.substr(1)).toUInt(&ok, 16);
    if (!ok)
        return false;
    // Red sits in bits 16 to 23 with six digits and in bits 24 to 31 with eight: "#FF800040" gives
    // red 255, green 128, blue 0 and alpha 64.
    colour = text.size() == 7 ? QColor((value >> 16) & 255, (value >> 8) & 255, value & 255)
                              : QColor((value >> 24) & 255, (value >> 16) & 255, (value >> 8) & 255, value & 255);
    return true;
}

} // namespace

bool QnlPaintPicture(QPainter& painter, const char* script, std::string* error)
{
    std::istringstream in(script ? script : "");
    std::vector<std::string> tokens;
    // A path step's letter may carry its first number ("M7 3" as "M 7 3").
    for (std::string t; in >> t;) {
        const bool glued = t.size() > 1 && std::string("MLQCOR").find(t[0]) != std::string::npos;
        tokens.push_back(glued ? t.substr(0, 1) : t);
        if (glued)
            tokens.push_back(t.substr(1));
    }
    QColor fill = Qt::transparent, pen = Qt::black;
    bool noFill = true, noPen = false, dashed = false;
    double width = 1.0;
    QPainterPath path;
    size_t i = 0;
    std::string why;
    // The next count numbers of the step.
    auto numbers = [&](int count, double* out) {
        for (int k = 0; k < count; ++k) {
            float v = 0;
            const char* end = nullptr;
            // A number must fill its whole token. On failure the step matches no other branch
            // either and ends in the final else, which reports it.
            if (i >= tokens.size() || !ParseFloatC(tokens[i].c_str(), v, &end) || *end != '\0')
                return false;
            out[k] = v;
            ++i;
        }
        return true;
    };
    const auto paint = [&] {
        QPen p(pen, width, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(noPen ? QPen(Qt::NoPen) : p);
        painter.setBrush(noFill ? QBrush(Qt::NoBrush) : QBrush(fill));
        painter.drawPath(path);
        // Emptied so that the next paint step does not draw these shapes again.
        path = QPainterPath();
    };
    while (i < tokens.size() && why.empty()) {
        const std::string t = tokens[i++];
        double v[6];
        if (t[0] == 'f' || t[0] == 's') {
            const bool off = t == "f-" || t == "s-";
            QColor c;
            if (!off && !ParseColour(t.substr(1), c)) {
                why = "bad colour " + t;
                break;
            }
            (t[0] == 'f' ? noFill : noPen) = off;
            if (!off)
                (t[0] == 'f' ? fill : pen) = c;
        } else if (t[0] == 'w') {
            float w = 0;
            const char* end = nullptr;
            if (!ParseFloatC(t.c_str() + 1, w, &end) || *end != '\0' || w <= 0)
                why = "bad width " + t;
            width = w;
        } else if (t == "d1" || t == "d0") {
            dashed = t == "d1";
        } else if (t == "M" && numbers(2, v)) {
            path.moveTo(v[0], v[1]);
        } else if (t == "L" && numbers(2, v)) {
            path.lineTo(v[0], v[1]);
        } else if (t == "Q" && numbers(4, v)) {
            path.quadTo(v[0], v[1], v[2], v[3]);
        } else if (t == "C" && numbers(6, v)) {
            path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (t == "Z") {
            path.closeSubpath();
        } else if (t == "O" && numbers(3, v)) {
            path.addEllipse(QPointF(v[0], v[1]), v[2], v[2]);
        } else if (t == "R" && numbers(4, v)) {
            path.addRect(v[0], v[1], v[2], v[3]);
        } else if (t == "P") {
            paint();
        } else {
            why = "unknown or short step " + t;
        }
    }
    // A script may end without a paint step: its last path is still drawn. After an error the
    // unfinished path is dropped, while shapes already painted stay.
    if (why.empty() && !path.isEmpty())
        paint();
    if (error)
        *error = why;
    return why.empty();
}

QIcon QnlToolBarIcon(unsigned id, int size)
{
    const char* script = QnlToolBarPicture(id);
    if (!script)
        return QIcon();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 16 the scale is 0.5, so a script point at 32 lands on the pixmap's edge at 16.
    painter.scale(size / 32.0, size / 32.0);
    QnlPaintPicture(painter, script);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}
