#pragma once
// What the fuzz targets share: a quiet process set-up (no log file growing with every refused
// input, an application whose scanner resolution the grid-scan reader needs) and the input
// written to a file of this process for the readers that open a path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QnlFuzz {

// Installs the application context once and empties the headless interface's records of the
// last input; called at the start of every input.
void Setup();
// Writes the input to this process's input file (named with the extension) and returns its
// path; the readers under test open it by name.
std::string WriteInput(const uint8_t* data, size_t size, const char* extension);
// The input behind its first byte (the byte that picks a reader or a layout).
inline std::vector<unsigned char> AfterSelector(const uint8_t* data, size_t size)
{
    return std::vector<unsigned char>(data + 1, data + size);
}

} // namespace QnlFuzz
