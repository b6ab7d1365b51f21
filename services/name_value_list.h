#pragma once

#include <string>
#include <vector>

// Lists of name=value lines and the splitting of a text into lines.

// Value of a name=value line (names compare without regard to case); empty
// when the name is not in the list.
std::string GetListValue(const std::vector<std::string>& List, const std::string& Name);
// Sets a name=value line; an empty value removes the name.
void SetListValue(std::vector<std::string>& List, const std::string& Name,
                  const std::string& Value);

// The parts of S between separators (matched without regard to case), one
// per line; line breaks in S also separate; empty parts are dropped, nothing
// is trimmed.
void SplitToList(const std::string& S, const std::string& Separator,
                 std::vector<std::string>& List);
