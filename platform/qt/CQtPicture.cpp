/*
 * Reads a resource id from the control's text, loads that bitmap once at construction and paints
 * it unscaled; a null image paints nothing.
 */
#include "platform/qt/CQtPicture.h"

#include <QPainter>

#include <charconv>

#include "platform/qt/CQtDrawContext.h"
#include "resources/QnlBitmaps.h"

CQtPicture::CQtPicture(const std::string& resource, QWidget* parent) : QWidget(parent)
{
    int id = 0;
    const char* end = resource.data() + resource.size();
    CQNLBitmap bitmap;
    // The whole text must be used up: "12" loads id 12, while "12a" stops at the letter and leaves
    // the image null.
    if (std::from_chars(resource.data(), end, id).ptr == end && QnlLoadBitmap(id, bitmap))
        m_Image = QnlQtBitmapImage(bitmap);
}

void CQtPicture::paintEvent(QPaintEvent* /*event*/)
{
    if (m_Image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_Image);
}
