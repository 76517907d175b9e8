// CT picture series of two pictures. The first byte picks the kind (even: bitmaps, odd: grey
// TIFFs), the next two give the length of the first picture (little-endian, cut to what is
// there); the rest is the second. A series is taken only when both pictures read as slices of
// one size, and then every slice comes at that size.
#include <algorithm>
#include <filesystem>

#include "ct/CQNLCTImage.h"
#include "ct/CQNLCTImageStack.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    QnlFuzz::Setup();
    const bool tiff = (data[0] & 1) != 0;
    const size_t first = std::min<size_t>(size - 3, data[1] | (data[2] << 8));
    const char* ext = tiff ? "a.tif" : "a.bmp";
    const std::filesystem::path a = QnlFuzz::WriteInput(data + 3, first, ext);
    const std::filesystem::path b = QnlFuzz::WriteInput(data + 3 + first, size - 3 - first, tiff ? "b.tif" : "b.bmp");
    CQNLCTImageStack stack;
    const int kind = tiff ? CQNLCTImageStack::kTiffs : CQNLCTImageStack::kBitmaps;
    if (stack.SetPictureFiles(a.parent_path(), {a.filename().string(), b.filename().string()}, kind, 0.1f, 0.1f) != 0)
        return 0;
    int columns = 0, rows = 0, slices = 0;
    stack.GetSize(columns, rows, slices);
    QnlFuzz::Require(slices == 2 && columns > 0 && rows > 0);
    for (int k = 0; k < slices; ++k) {
        CQNLCTImage image;
        QnlFuzz::Require(stack.CopySliceImage(image, k, 1) == 0);
        int r = 0, c = 0;
        image.GetSize(r, c);
        QnlFuzz::Require(r == rows && c == columns);
    }
    return 0;
}
