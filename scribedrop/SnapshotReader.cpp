// The strict reader of snapshots.
#include "SnapshotReader.h"

#include <cstring>

namespace scribedrop {

namespace {

// 262144 bytes read at a time; a line longer than this, or one that crosses the end of a read, is
// gathered in carry_, so memory stays fixed apart from such lines.
constexpr size_t kBufferSize = 1 << 18;

// One line, cursor and all: each step either moves on or says why it cannot.
class LineParser {
public:
    // `text` must outlive the parser, since names and the cursor refer into it; `why` is written
    // only when a step fails.
    LineParser(std::string_view text, std::string& why) : text_(text), why_(why) {}

    // The entry is reset first, so nothing from an earlier line survives. Members may come in any
    // order, and a repeated name overwrites the earlier value. `{}` is read as valid JSON but then
    // fails on the missing "path".
    bool Object(SnapshotEntry& entry) {
        entry = SnapshotEntry();
        bool hasPath = false, hasType = false;
        Blanks();
        if (!Take('{')) return Fail("no JSON object");
        Blanks();
        if (!Take('}')) {
            std::string value, escapedName;
            for (;;) {
                std::string_view name;
                Blanks();
                if (!Name(name, escapedName)) return false;
                Blanks();
                if (!Take(':')) return Fail("no ':' after the member name \"" + std::string(name) + "\"");
                Blanks();
                Kind kind = Kind::Null;
                if (!Value(value, kind)) return false;
                if (name == "path") {
                    // An empty path is refused along with any non-string value, so every accepted
                    // entry has a path to key on.
                    if (kind != Kind::String || value.empty()) return Fail("\"path\" is no text");
                    entry.path = std::move(value);
                    hasPath = true;
                } else if (name == "type") {
                    if (kind != Kind::String) return Fail("\"type\" is no text");
                    entry.type = std::move(value);
                    hasType = true;
                } else if (name == "size") {
                    // A number or null is accepted (null leaves an empty text); only a string is
                    // refused.
                    if (kind == Kind::String) return Fail("\"size\" is no number");
                    entry.size = std::move(value);
                } else if (name == "modified") {
                    // The reverse of "size": a string or null is accepted and a number is refused.
                    if (kind == Kind::Number) return Fail("\"modified\" is no text");
                    entry.modified = std::move(value);
                } else if (name == "sha256") {
                    // A digest of digits alone is a number to a writer that cannot tell.
                    entry.sha256 = std::move(value);
                    // Set even for a null digest, because a null member still marks a full
                    // snapshot.
                    entry.hashMember = true;
                }
                Blanks();
                if (Take('}')) break;
                if (!Take(',')) return Fail("no ',' or '}' after the member \"" + std::string(name) + "\"");
            }
        }
        Blanks();
        // Trailing spaces and tabs are skipped, but any other byte after the closing brace fails
        // the line.
        if (at_ != text_.size()) return Fail("more after the object's end");
        if (!hasPath) return Fail("no \"path\"");
        if (!hasType) return Fail("no \"type\"");
        return true;
    }

private:
    enum class Kind { String, Number, Null };

    // The position is 1-based: a failure at index 0 reads "at character 1". It returns false so
    // that callers can `return Fail(...)`.
    bool Fail(const std::string& why) {
        why_ = why + " (at character " + std::to_string(at_ + 1) + ")";
        return false;
    }
    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Only spaces and tabs are blanks; a CR or any other whitespace is left to fail the next step.
    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }
    // The kind is chosen from the first byte. `compare` with a length of 4 stops at the line's
    // end, so a shorter tail such as "nu" fails. "true", "false", objects and arrays reach the
    // final failure.
    bool Value(std::string& out, Kind& kind) {
        if (at_ >= text_.size()) return Fail("a member without a value");
        const char c = text_[at_];
        if (c == '"') {
            kind = Kind::String;
            return String(out);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            kind = Kind::Number;
            return Number(out);
        }
        if (text_.compare(at_, 4, "null") == 0) {
            at_ += 4;
            kind = Kind::Null;
            out.clear();
            return true;
        }
        return Fail("a value that is no text, number or null");
    }
    bool Digits() {
        const size_t from = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > from;
    }
    // The JSON number grammar, kept as written.
    bool Number(std::string& out) {
        const size_t from = at_;
        Take('-');
        if (Take('0')) {
            if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') return Fail("a number with a leading 0");
        } else if (!Digits()) {
            return Fail("a '-' without digits");
        }
        if (Take('.') && !Digits()) return Fail("a number without digits after its '.'");
        if (Take('e') || Take('E')) {
            // An optional sign: '+' or '-', but not both.
            if (!Take('+')) Take('-');
            if (!Digits()) return Fail("a number without digits in its exponent");
        }
        out.assign(text_.data() + from, at_ - from);
        return true;
    }
    // A member's name: a view into the line, unless it holds an escape.
    bool Name(std::string_view& name, std::string& escaped) {
        if (at_ < text_.size() && text_[at_] == '"') {
            const size_t end = text_.find_first_of("\"\\", at_ + 1);
            if (end != std::string_view::npos && text_[end] == '"') {
                name = text_.substr(at_ + 1, end - at_ - 1);
                bool plain = true;
                for (const char c : name) plain = plain && static_cast<unsigned char>(c) >= 0x20;
                if (plain) {
                    at_ = end + 1;
                    return true;
                }
            }
        }
        if (!String(escaped)) return false;
        name = escaped;
        return true;
    }
    bool Hex4(uint32_t& unit) {
        // Checked before reading, so the loop below never runs past the line's end.
        if (text_.size() - at_ < 4) return Fail("a \\u escape without four hex digits");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            // Either case is accepted, so "00e9" and "00E9" both give 0xE9.
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return Fail("a \\u escape without four hex digits");
            unit = unit * 16 + uint32_t(digit);
        }
        return true;
    }
    // Encodes a code point up to 0x10FFFF. For example, 0xE9 (233) gives 0xC0|(233>>6)=0xC3, then
    // 0x80|(233&0x3F)=0xA9.
    static void AppendUtf8(uint32_t code, std::string& out) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    // Bytes at 0x80 and above are copied as they stand, with no check that they form valid UTF-8.
    // Only quotes, backslashes and control bytes stop a run.
    bool String(std::string& out) {
        out.clear();
        if (!Take('"')) return Fail("no '\"' where a text starts");
        for (;;) {
            // The plain run up to the next quote or escape goes over at once.
            size_t run = at_;
            while (run < text_.size() && text_[run] != '"' && text_[run] != '\\' &&
                   static_cast<unsigned char>(text_[run]) >= 0x20)
                ++run;
            out.append(text_.data() + at_, run - at_);
            at_ = run;
            if (at_ >= text_.size()) return Fail("a text without its closing '\"'");
            const char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                // The cursor is stepped back so that the error position names the control byte
                // itself.
                --at_;
                return Fail("a control character inside a text");
            }
            if (at_ >= text_.size()) return Fail("a text ending in '\\'");
            const char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t unit;
                    if (!Hex4(unit)) return false;
                    // A low half that arrives first, or alone, is refused.
                    if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail("a low surrogate without its high one");
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint32_t low;
                        if (!Take('\\') || !Take('u')) return Fail("a high surrogate without its low one");
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Fail("a high surrogate without its low one");
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(unit, out);
                    break;
                }
                default:
                    // As above, the position names the unknown escape letter.
                    --at_;
                    return Fail(std::string("an unknown escape \\") + e);
            }
        }
    }

    std::string_view text_;
    std::string& why_;
    size_t at_ = 0;
};

}  // namespace

// A fresh parser is made for each line, so its cursor starts at 0 and nothing carries over between
// lines.
bool ParseSnapshotLine(std::string_view line, SnapshotEntry& entry, std::string& why) {
    return LineParser(line, why).Object(entry);
}

// path_ is set before opening so that later errors can name the file. The buffer is allocated once
// and kept, and all cursor and line state is reset, so one reader can be reopened on another file.
bool SnapshotReader::Open(const std::string& path, std::string& error) {
    path_ = path;
    if (!file_.Open(path)) {
        error = "cannot open the snapshot " + path;
        return false;
    }
    if (!buffer_) buffer_.reset(new char[kBufferSize]);
    start_ = end_ = 0;
    line_ = 0;
    atEnd_ = failed_ = false;
    first_ = true;
    carry_.clear();
    return true;
}

// Fill overwrites the buffer from its start, so NextLine calls it only once every unread byte has
// been used. A negative count marks a read failure and zero marks the end; after either, no
// further read is tried.
bool SnapshotReader::Fill() {
    if (atEnd_ || failed_) return false;
    start_ = end_ = 0;
    const long long got = file_.Read(buffer_.get(), kBufferSize);
    if (got < 0) failed_ = true;
    if (got <= 0) {
        atEnd_ = true;
        return false;
    }
    end_ = size_t(got);
    return true;
}

// `line` views the buffer when the whole line lies inside one read, and views carry_ otherwise;
// both are overwritten by the next call. A final line without LF collects in carry_ until the
// reads run out. An empty file, or one ending in LF, yields no extra line.
bool SnapshotReader::NextLine(std::string_view& line, std::string& error) {
    bool found = false;
    carry_.clear();
    while (!found) {
        if (start_ == end_ && !Fill()) {
            // On a read error, any partly gathered line is dropped, not returned.
            if (failed_) {
                error = "cannot read the snapshot " + path_;
                return false;
            }
            if (carry_.empty()) return false;
            line = carry_;  // the last line, without a line end
            break;
        }
        if (first_) {
            // A byte order mark says UTF-8, which the snapshot is anyway.
            first_ = false;
            // The check is made only once, on the first bytes read.
            if (end_ - start_ >= 3 && std::memcmp(buffer_.get() + start_, "\xEF\xBB\xBF", 3) == 0) start_ += 3;
        }
        const char* from = buffer_.get() + start_;
        const void* nl = std::memchr(from, '\n', end_ - start_);
        if (!nl) {
            carry_.append(from, end_ - start_);
            start_ = end_;
            continue;
        }
        const size_t length = size_t(static_cast<const char*>(nl) - from);
        if (carry_.empty()) {
            line = std::string_view(from, length);
        } else {
            carry_.append(from, length);
            line = carry_;
        }
        start_ += length + 1;
        found = true;
    }
    // Counts the lines handed out, so LineError names the 1-based number of the line just read.
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

std::string SnapshotReader::LineError(const std::string& why) const {
    return path_ + ", line " + std::to_string(line_) + ": " + why;
}

// An error from NextLine is passed on unchanged, while a parse failure is prefixed with the file
// name and line number.
bool SnapshotReader::Next(SnapshotEntry& entry, std::string& error) {
    std::string_view line;
    if (!NextLine(line, error)) return false;
    std::string why;
    if (ParseSnapshotLine(line, entry, why)) return true;
    error = LineError(why);
    return false;
}

}  // namespace scribedrop
