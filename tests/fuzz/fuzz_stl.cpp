// STL files through the importer's reader into an empty mesh.
#include "objects/CObjTriMesh.h"
#include "objects/CQNLImportData.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QnlFuzz::Setup();
    const std::string path = QnlFuzz::WriteInput(data, size, "stl");
    CQNLImportData importer(1);
    CObjTriMesh mesh;
    QnlFuzz::CheckMeshRead(importer.ReadSTL(path, &mesh), mesh);
    return 0;
}
