// PLY files through the importer's reader into an empty mesh.
#include "tests/fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QnlFuzz::ReadMeshFile(data, size, "ply", &CQNLImportData::ReadPLY);
}
