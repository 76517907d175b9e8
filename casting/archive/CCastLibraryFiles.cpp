#include "casting/archive/CCastLibraryFiles.h"

// "A6-<group>-<tooth>-V01.lit": T2S upper incisors and canines, O23E upper premolars and
// molars, L2M lower incisors and canines, U23E lower premolars and molars.
const std::array<const char*, 28> LibraryToothFiles = {
    "A6-T2S-11-V01.lit",  "A6-T2S-12-V01.lit",  "A6-T2S-13-V01.lit",  "A6-O23E-14-V01.lit", "A6-O23E-15-V01.lit",
    "A6-O23E-16-V01.lit", "A6-O23E-17-V01.lit", "A6-T2S-21-V01.lit",  "A6-T2S-22-V01.lit",  "A6-T2S-23-V01.lit",
    "A6-O23E-24-V01.lit", "A6-O23E-25-V01.lit", "A6-O23E-26-V01.lit", "A6-O23E-27-V01.lit", "A6-L2M-31-V01.lit",
    "A6-L2M-32-V01.lit",  "A6-L2M-33-V01.lit",  "A6-U23E-34-V01.lit", "A6-U23E-35-V01.lit", "A6-U23E-36-V01.lit",
    "A6-U23E-37-V01.lit", "A6-L2M-41-V01.lit",  "A6-L2M-42-V01.lit",  "A6-L2M-43-V01.lit",  "A6-U23E-44-V01.lit",
    "A6-U23E-45-V01.lit", "A6-U23E-46-V01.lit", "A6-U23E-47-V01.lit",
};

const std::array<const char*, 3> RetentionElementFiles = {"Mero_RetCyl.ois", "Mero_RetBalls.ois", "Mero_RetRings.ois"};
