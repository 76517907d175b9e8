// Text point files and grid scan files. The first byte picks the reader (even: text points,
// odd: grid scan with its transform); the rest is the file.
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    const bool grid = (data[0] & 1) != 0;
    const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, "txt");
    CQNLImportData importer(1);
    if (grid) {
        CObjPtCloud cloud;
        float transform[12];
        const int result = importer.ReadGridScanFile(path, &cloud, transform);
        QnlFuzz::Require(result == 0 || cloud.GetNumPoints() == 0);
    } else {
        CObjPointCloud cloud(0, true);
        const int result = importer.ReadASCIIPoints(path, &cloud);
        QnlFuzz::Require(result == 0 || cloud.GetNumPoints() == 0);
    }
    return 0;
}
