#pragma once
// Files that survive a crash or a power loss once they were written: a finished temporary file
// is flushed to the disk with its folder before it takes the place of the old file, so that
// after any interruption either the old or the new file is there, complete.

#include <string>

// Flushes the file's data and the folder that holds it to the disk. False when either could
// not be opened or flushed (a full disk may only show itself here).
bool QnlSyncFileAndFolder(const std::string& path);
// Replaces target by the finished temporary file: the temporary file and its folder are
// flushed, the file is renamed over target and the folder is flushed again. On any failure
// the temporary file is removed and target stays as it was. False on failure.
bool QnlReplaceDurably(const std::string& temporary, const std::string& target);
