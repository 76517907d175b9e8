/*
 * Scales an image to fit a page and centres it; sizes of zero or less give an all-zero rectangle.
 */
#include "platform/CQNLViewHost.h"

void QnlFitImageToPage(int pageWidth, int pageHeight, int imageWidth, int imageHeight,
                       int& x, int& y, int& width, int& height)
{
    x = y = width = height = 0;
    if (imageWidth <= 0 || imageHeight <= 0 || pageWidth <= 0 || pageHeight <= 0)
        return;
    const double sx = static_cast<double>(pageWidth) / imageWidth;
    const double sy = static_cast<double>(pageHeight) / imageHeight;
    // The smaller scale wins: 200x100 on a 100x100 page has sx 0.5 and sy 1, giving 100x50 at y
    // 25.
    if (sy > sx) {
        width = pageWidth;
        height = static_cast<int>(imageHeight * sx);
        y = static_cast<int>((pageHeight - height) * 0.5);
    } else {
        height = pageHeight;
        width = static_cast<int>(imageWidth * sy);
        x = static_cast<int>((pageWidth - width) * 0.5);
    }
}
