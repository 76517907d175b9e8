// The archive readers on a whole zip file: an order archive read into a document (the objects
// dropped again after each input), the order record alone as the open-order list reads a lost
// order, the order index, and the library archive's parts. The first byte picks the reader; the
// rest is the file. The seeds hold a small archive bomb and a zip64 entry.
#include <vector>

#include "app/document/CQNLDoc.h"
#include "casting/archive/CCastIO.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLAppContext.h"
#include "platform/QnlPaths.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The document the order archives are read into, in a context of its own with the fuzz app.
CQNLDoc& Document()
{
    static CQNLDoc* doc = [] {
        auto* d = new CQNLDoc();
        static CQNLFixedAppContext context(d, nullptr, QnlAppContext()->GetApp());
        SetQnlAppContext(&context);
        return d;
    }();
    return *doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    CQNLDoc& doc = Document();
    switch (data[0] % 4) {
    case 0: {
        const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, "zvc");
        std::string archiveName;
        CCastIO io;
        const int result = io.OpenOrderArchive(path, archiveName);
        // All or nothing, and a refusal always says why.
        QnlFuzz::Require(result == 0 || doc.m_Objects.GetCount() == 0);
        QnlFuzz::Require((result == 0) == io.m_ArchiveFault.empty());
        doc.DeleteAllObjects();
        break;
    }
    case 1: {
        const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, "zvc");
        OrderRecord order;
        CCastIO().ReadOrderRecord(path, order);
        break;
    }
    case 2: {
        const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, "tlb");
        std::vector<OrderRecord> records;
        CCastIO().ReadOrderIndex(path, records);
        break;
    }
    default: {
        // The library archive is read from the program folder, where the input goes.
        const std::string path = QnlFuzz::WriteInput(data + 1, size - 1, "bin");
        SetQnlProgramFolder(std::filesystem::path(path).parent_path());
        std::filesystem::rename(path, CCastIO::LibraryArchivePath());
        for (const char* part : {"A6-U23E-36-V01.lit", "Ret01.ois"}) {
            CObjTriMesh mesh;
            if (CCastIO().LoadLibraryPart(part, &mesh) == 0)
                QnlFuzz::CheckMeshRead(0, mesh);
        }
    }
    }
    return 0;
}
