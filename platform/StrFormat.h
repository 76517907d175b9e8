#pragma once
// printf-style formatting and number parsing that always use the "C" numeric locale, whatever
// locale the user interface switched the process to: every "%f" the program writes or reads
// (files, settings, dialogs) has a decimal point.

#include <cstdarg>
#include <string>

// Formats like sprintf into a std::string, with "C" numeric conventions.
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StrFormatV(const char* format, va_list args);

// Parses a float or double from the start of text with "C" conventions. Returns false (and
// leaves value alone) when text does not start with a number.
bool ParseFloatC(const char* text, float& value, const char** end = nullptr);
bool ParseDoubleC(const char* text, double& value, const char** end = nullptr);

// Sets LC_NUMERIC of the process back to "C"; the program calls it right after the GUI toolkit
// has initialised (which switches to the user's locale).
void SetNumericLocaleC();
