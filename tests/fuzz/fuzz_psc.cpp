// Point files ".psc" of the out-of-core matching: a count, then that many 28-byte records.
#include <cstring>

#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QnlFuzz::Setup();
    const std::string path = QnlFuzz::WriteInput(data, size, "psc");
    CObjPtCloud cloud;
    if (CPlenk_MainOOC::ReadPsc(path, &cloud) != 0) {
        QnlFuzz::Require(cloud.GetNumPoints() == 0);
        return 0;
    }
    // Exactly the points the count names, each from bytes of the file.
    int32_t count = 0;
    QnlFuzz::Require(size >= 4);
    std::memcpy(&count, data, 4);
    QnlFuzz::Require(count >= 0 && cloud.GetNumPoints() == count && 4 + 28 * static_cast<uint64_t>(count) <= size);
    return 0;
}
