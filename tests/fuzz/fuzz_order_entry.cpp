// The entries of an order archive as they come out of the archive: the order record ("Info",
// "Info2") and the objects of the three entry layouts. The first byte picks the entry kind;
// the rest is the entry.
#include <vector>

#include "casting/archive/CCastIO.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjTriMesh.h"
#include "platform/CFile.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    CMemFile entry(QnlFuzz::AfterSelector(data, size));
    OrderRecord order;
    std::vector<CCastIO::CReadObject> objects;
    switch (data[0] % 5) {
    case 0: CCastIO::ReadInfoEntry(entry, order); break;
    case 1: CCastIO::ReadInfo2Entry(entry, order); break;
    default: {
        static const int kLayouts[3] = {1, 35, 37};
        const bool ok = CCastIO::ReadObjectEntry(entry, kLayouts[data[0] % 5 - 2], objects);
        QnlFuzz::Require(ok || objects.empty());
        for (CCastIO::CReadObject& read : objects) {
            if (auto* mesh = dynamic_cast<CObjTriMesh*>(read.object))
                QnlFuzz::CheckMeshRead(0, *mesh);
            delete read.object;
        }
    }
    }
    return 0;
}
