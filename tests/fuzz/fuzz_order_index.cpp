// The order index "Index.tlb", in the current format and the older one. The first byte picks
// the format (even: current); the rest is the file.
#include <vector>

#include "casting/archive/CCastIO.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, "tlb");
    std::vector<OrderRecord> records;
    CCastIO io;
    if ((data[0] & 1) == 0)
        io.ReadOrderIndex(path, records);
    else
        io.ReadOrderIndexOld(path, records);
    return 0;
}
