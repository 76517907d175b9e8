#pragma once
// The entry names of the library archive ("SurfData.bin") behind the dialogs' combo boxes: the
// library tooth of each item of a "Tooth:" box (FDI 11-17, 21-27, 31-37, 41-47 in this order)
// and the retention element of each item of the "Retention:" box ("Cylinder", "Balls",
// "Rings"). One copy serves every dialog; read by the combo box's selection index.

#include <array>

extern const std::array<const char*, 28> LibraryToothFiles;
extern const std::array<const char*, 3> RetentionElementFiles;
