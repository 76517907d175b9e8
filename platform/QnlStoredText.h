#pragma once
// Numbers as the settings file holds them. A stored number is taken only when its whole text is a
// number in a form the program writes: a whole number as "%d" writes it, a marking colour also
// as "0x" and hexadecimal digits (the form colours are given in), a decimal in the "C" locale's
// decimal notation. Text behind a number ("50abc", "5.9" for a whole number), a hexadecimal
// float ("0x1p3"), "inf", "nan" and an empty text are no stored number: cutting them to the part
// that reads would take a value nobody wrote.

#include <string>

// A whole number: blanks around, an optional minus and decimal digits; with hexAllowed also
// "0x" (or "0X") and hexadecimal digits. False (value untouched) when the text is no such number
// or lies outside the range of an int.
bool QnlParseStoredInt(const std::string& text, int& value, bool hexAllowed = false);

// A decimal: blanks around, an optional sign, digits with an optional decimal point and an
// optional decimal exponent, read in the "C" locale whatever the process's locale. False (value
// untouched) for any other text, and for one whose value is not finite ("1e999").
bool QnlParseStoredDecimal(const std::string& text, double& value);

// The log line of a stored value set aside:
// "Settings: <section> <key> = "<text>" <why>: the built-in <builtIn> is used".
std::string QnlSettingSetAsideText(const std::string& section, const std::string& key, const std::string& text,
                                   const std::string& why, const std::string& builtIn);
