#pragma once

#include <string>

// Folder paths and the running program's own path.

// Path with a trailing path separator added when its last character is not
// one; RemoveSlash takes one away.
std::string AddSlash(const std::string& Path);
std::string RemoveSlash(const std::string& Path);

// Full path of the running program's file.
std::string RunningProgramPath();

// A folder that a program started by a test takes from the environment
// variable Name; Fallback when the variable is unset or empty.
std::string EnvironmentFolder(const char* Name, const std::string& Fallback);
