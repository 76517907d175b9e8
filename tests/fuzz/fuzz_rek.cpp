// CT voxel model headers (".rek"): any bytes give 0 with sizes that match the file, or -1.
#include <vector>

#include "ct/CQNLCTVoxelFile.h"
#include "platform/CFile.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QnlFuzz::Setup();
    CMemFile file(std::vector<unsigned char>(data, data + size));
    CQNLCTVoxelFile reader;
    CQNLCTVoxelHeader header;
    if (reader.ReadHeaderFields(file, header) == 0) {
        QnlFuzz::Require(file.GetLength() == header.FileBytes());
        QnlFuzz::Require(file.GetPosition() == 2048);
    }
    return 0;
}
