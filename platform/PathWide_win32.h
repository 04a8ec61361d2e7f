// Windows only: paths in the form the wide system calls take, shared by the files of
// the Windows half of the platform layer. Inside the system a path is UTF-8.
#pragma once

#include <string>

namespace plat {

std::wstring Widen(const std::string& text);
std::string Narrow(const wchar_t* text, size_t length);
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text);
// A path for a wide call: past MAX_PATH made absolute and given the "\\?\" form.
std::wstring WidePath(const std::string& path);
// The path as the user wrote it: without the prefix WidePath may have added.
std::string PlainPath(const std::wstring& path);

}  // namespace plat
