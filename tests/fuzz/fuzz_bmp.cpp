// Windows bitmaps, read as 24-bit pictures.
#include <vector>

#include "ct/CQNLRgbImage.h"
#include "platform/CFile.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QnlFuzz::Setup();
    CMemFile file(std::vector<unsigned char>(data, data + size));
    CQNLRgbImage image;
    // An accepted picture must hold exactly three bytes per pixel without row padding, so 5 x 3
    // pixels give 45; the size_t casts keep the product from overflowing int.
    if (image.Read(file) == CQNLRgbImage::Status::Ok)
        QnlFuzz::Require(image.GetData().size() == size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3);
    else
        QnlFuzz::Require(image.GetData().empty() && image.GetWidth() == 0);
    return 0;
}
