#pragma once
// Qt widget of the dialog layer's picture control (CQNLControlKind::kBitmap): the program's
// bitmap of the resource id that the control's text names, drawn at its own size from the
// control's top-left corner. A control whose text names no bitmap of the program stays empty.

#include <QImage>
#include <QWidget>

#include <string>

class CQtPicture : public QWidget {
public:
    CQtPicture(const std::string& resource, QWidget* parent);

    // The picture shown (null when the text named no bitmap).
    const QImage& Image() const { return m_Image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_Image;
};
