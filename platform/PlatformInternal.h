// Pieces shared by the portable and the per-OS halves of the platform layer.
#pragma once

#include "Platform.h"

namespace plat {

bool MatchesMask(const std::string& name, const std::string& mask);
bool PassesAttributeFilter(const DirEntry& e, unsigned attrs);
// The answer a question gets when nobody can be asked.
int SafeAnswer(unsigned flags);

// Per-OS services behind the replaceable handlers.
int SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags);
bool SystemChooseFolder(const std::string& caption, std::string& folder);

}  // namespace plat

namespace plat {

bool SystemChooseFile(const std::string& filter, const std::string& initialFolder,
                      std::string& path);
bool SystemShellOpen(const std::string& target);

}  // namespace plat
