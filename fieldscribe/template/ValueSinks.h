// The escaping output of a template walk: literal text goes out as it is, values are
// escaped for the scheme's format.
#pragma once

#include "LineTemplate.h"
#include "ValueEscaping.h"

#include <string>
#include <string_view>

namespace fs {

class EscapingSink {
public:
    static constexpr size_t capacity = LineTemplate::kResultCapacity;
    EscapingSink(const ValueEscaping& escaping, std::string& out);
    void Char(char c);
    void Fixed(std::string_view text);
    // A value from a percent code or a range is text; a plug-in's number is numeric.
    void Value(std::string_view value) { Value(value, false); }
    void Value(std::string_view value, bool numeric);
    // Escapes what is held and cuts the output to the capacity.
    void Finish();

private:
    void Flush();
    const ValueEscaping& escaping_;
    std::string& out_;
    std::string pending_, escaped_;
    bool numeric_ = true;
    bool held_ = false;
};

}  // namespace fs
