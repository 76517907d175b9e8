// Workspace files, read whole into a list of new objects. The first byte picks the kind
// (even: a "*.qnw" file with its version word, odd: an older "*.qws" file); the rest is the
// file.
#include <vector>

#include "objects/io/CQNLWorkspaceReader.h"
#include "platform/CFile.h"
#include "tests/fuzz/FuzzChecks.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QnlFuzz::Setup();
    CMemFile file(QnlFuzz::AfterSelector(data, size));
    CQNLWorkspaceReader reader;
    CQNLWorkspaceContents contents;
    if (!reader.Read(file, (data[0] & 1) != 0, contents))
        QnlFuzz::Require(contents.objects.empty() && !reader.GetError().empty());
    return 0;
}
