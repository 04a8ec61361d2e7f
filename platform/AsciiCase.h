#pragma once
// Case folding for the ASCII letters only: names, keys and masks compare "without
// regard to case" in that sense on every system, whatever the locale says.

namespace plat {

constexpr char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace plat
