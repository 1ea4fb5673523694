// Small text helpers shared by the simulated host and its users.
#pragma once

#include <cctype>
#include <string>

namespace simhost {

// The text with ASCII letters in lower case.
inline std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text without leading and trailing blanks, tabs and line ends.
inline std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

}  // namespace simhost
