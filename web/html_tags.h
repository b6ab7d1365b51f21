#pragma once

#include <string>

// String helpers of the HTML text scanner. They work on one tag's text as
// cut from the page (without "<" and ">"), with plain substring searches.

// The tag's name: leading blanks and "<" are skipped, the name runs up to the
// first blank, ">" or the end (tabs and line breaks do not end it).
std::string GetTagName(const std::string& Tag);

// The attribute as written in the tag (its name, "=" and value), found by its
// name anywhere in the tag without regard to case, up to the first blank or
// ">" outside quotes; empty when the name does not occur.
std::string GetAttributeText(const std::string& Tag, const std::string& AttrName);

// The value after the first "=", quotes removed; empty without "=".
std::string GetValueAfterEquals(const std::string& AttrText);

// Count characters from Chars (none for a count below one).
std::string CharsToString(const char* Chars, int Count);
