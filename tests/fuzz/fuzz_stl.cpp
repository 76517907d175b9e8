// STL files (binary when its size fits its count, else text) through the importer's reader into an empty mesh.
#include "tests/fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QnlFuzz::ReadMeshFile(data, size, "stl", &CQNLImportData::ReadSTL);
}
