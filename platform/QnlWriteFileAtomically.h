#pragma once
// Replaces a file's contents in one step: the bytes go into a temporary file beside it, which
// is then renamed over the file, so that a reader never meets a half-written file and a failed
// write leaves the old file as it was.

#include <filesystem>
#include <string>

// Writes bytes to path (its folder created when missing); false when nothing could be written
// or the rename failed (the temporary file is removed again).
bool QnlWriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);
