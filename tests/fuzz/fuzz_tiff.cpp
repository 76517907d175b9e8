// Grey-value TIFF pictures.
#include "objects/io/C256GreyValueTiff.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QnlFuzz::Setup();
    const std::string path = QnlFuzz::WriteInput(data, size, "tif");
    C256GreyValueTiff tiff;
    if (tiff.Load(path) == 0) {
        // The pixels come from the file: a picture never holds more bytes than it.
        QnlFuzz::Require(tiff.GetPixels() && static_cast<uint64_t>(tiff.GetWidth()) * tiff.GetHeight() <= size);
    } else {
        QnlFuzz::Require(!tiff.GetPixels() && tiff.GetWidth() == 0 && !tiff.GetError().empty());
    }
    return 0;
}
