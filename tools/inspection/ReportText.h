#pragma once
// Text helpers of the inspection report page: names made safe for HTML and the page's text
// encoded as ISO-8859-15 with CR LF line breaks.

#include <string>

// The text with &, <, > and " replaced by their entities.
std::string QnlHtmlEscape(const std::string& text);
// UTF-8 text as ISO-8859-15 bytes; a character that encoding lacks becomes "&#N;", and every
// "\n" becomes "\r\n". Bytes that are not valid UTF-8 are taken as they are.
std::string QnlToLatin9Page(const std::string& utf8);
// The local time now, formatted with strftime.
std::string QnlLocalTimeText(const char* format);
// The file: address of a local path, every byte outside the unreserved characters and "/"
// percent-encoded (so that spaces and non-ASCII names make a valid address).
std::string QnlFileUrl(const std::string& path);
