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
    size_t capacity = LineTemplate::kResultCapacity;  // characters
    bool cut = false;  // the capacity dropped some of the text
    // `inJsonString` carries the json string state from one part of a line to the
    // next (the parts are rendered one by one); without it the sink keeps its own.
    // `room` holds the values waiting to be escaped; an engine hands its own, so the
    // memory is kept from entry to entry.
    EscapingSink(const ValueEscaping& escaping, std::string& out, bool* inJsonString = nullptr,
                 std::string* room = nullptr);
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
    std::string ownRoom_;
    std::string* pending_ = &ownRoom_;
    bool numeric_ = true;
    bool held_ = false;
    // json: whether the template's own text has opened a string (and a backslash in
    // it escapes the next character), so a value outside one is written as a value.
    // JSON has no line break inside a string, so one in the text closes any.
    bool ownJsonState_ = false;
    bool* inJsonString_ = &ownJsonState_;
    bool jsonEscapeNext_ = false;
    void TrackJson(char c);
};

}  // namespace fs
