#include "ListingPostPass.h"

#include "ListingRun.h"

#include <algorithm>
#include <cstring>

namespace fs {

ListingPostPass::ListingPostPass(ListingRun& run) {
    std::memset(number_, '0', sizeof number_);
    const SchemeStore& s = run.Scheme();
    counter_ = s.AddCounter && (s.CounterPos == 1 || s.CounterPos == 2);
    atFront_ = s.CounterPos == 1;
    if (counter_) {
        sep_ = run.RenderDivider();
        if (sep_.empty()) sep_ = " ";
    }
    // No padding at a width of 0 or less; a huge width pads no wider than a listing line
    // may be, so a typo in the box never asks for gigabytes per line.
    width_ = s.CounterLength <= 0
                 ? 0
                 : std::min(size_t(s.CounterLength), ListingRun::kListingLineCapacity);
    interval_ = run.Uses(SchemeUse::ExtraText);
    if (interval_) extra_ = run.RenderAdditionalText();
    every_ = s.IntervalNbr;
    if (s.Escaping.mode == EscapeMode::Csv) {
        record_ = Record::Csv;
        sep_.assign(1, s.Escaping.csvSeparator);
    } else if (s.Escaping.mode == EscapeMode::Json) {
        record_ = Record::Json;
    }
    if (s.IsDataScheme()) {
        extraOwnLine_ = true;
        if (s.LineEndLf) lineEnd_ = "\n";
    }
}

// Where the line that starts at `start` ends: its CR or LF, else `size`.
size_t ListingPostPass::LineEnd(const char* p, size_t start, size_t size) {
    if (record_ == Record::Csv) {
        for (size_t i = start; i < size; ++i) {
            const char c = p[i];
            if (c == '"')
                inQuotes_ = !inQuotes_;
            else if ((c == '\r' || c == '\n') && !inQuotes_)
                return i;
        }
        return size;
    }
    // Two memchr calls per line: a search for either byte would test each byte twice.
    const void* lf = std::memchr(p + start, '\n', size - start);
    const size_t limit = lf ? size_t(static_cast<const char*>(lf) - p) : size;
    const void* cr = std::memchr(p + start, '\r', limit - start);
    return cr ? size_t(static_cast<const char*>(cr) - p) : limit;
}

void ListingPostPass::Feed(std::string_view text, std::string& out) {
    const char* p = text.data();
    const size_t size = text.size();
    size_t start = 0;
    if (skipLf_ && size > 0) {
        if (p[0] == '\n') start = 1;  // the second half of a CR LF split between texts
        skipLf_ = false;
    }
    while (start < size) {
        const size_t end = LineEnd(p, start, size);
        if (end == size) {
            partial_.append(p + start, size - start);
            return;
        }
        Complete(p, start, end, out);
        start = end + 1;
        if (p[end] == '\r') {
            if (start == size)
                skipLf_ = true;
            else if (p[start] == '\n')
                ++start;
        }
    }
}

void ListingPostPass::FeedLine(std::string_view text, std::string& out) {
    if (record_ == Record::Csv) {
        // The CR LF may fall inside a quoted cell: only the whole text can tell.
        Feed(text, out);
        Feed("\r\n", out);
        return;
    }
    const char* p = text.data();
    const size_t size = text.size();
    size_t start = 0;
    if (skipLf_) {
        if (size > 0 && p[0] == '\n') start = 1;
        skipLf_ = false;  // the CR LF that follows begins with a CR
    }
    for (;;) {
        const size_t end = LineEnd(p, start, size);
        if (end == size) break;
        Complete(p, start, end, out);
        start = end + 1;
        // A CR at the very end is a line end of its own: the CR LF after it ends another.
        if (p[end] == '\r' && start < size && p[start] == '\n') ++start;
    }
    Complete(p, start, size, out);
}

void ListingPostPass::Complete(const char* p, size_t from, size_t to, std::string& out) {
    if (partial_.empty()) {
        Line(std::string_view(p + from, to - from), out);
        return;
    }
    partial_.append(p + from, to - from);
    Line(partial_, out);
    partial_.clear();
}

void ListingPostPass::Finish(std::string& out) {
    if (partial_.empty()) return;
    Line(partial_, out);
    partial_.clear();
}

void ListingPostPass::AppendNumber(std::string& out) const {
    const size_t shown = std::max(width_, numberDigits_);
    if (shown <= sizeof number_) {
        out.append(number_ + sizeof number_ - shown, shown);
    } else {  // a very wide counter pads through a second append
        out.append(shown - sizeof number_, '0');
        out.append(number_, sizeof number_);
    }
}

void ListingPostPass::CountLine() {
    size_t k = sizeof number_;
    while (k > sizeof number_ - numberDigits_ && number_[k - 1] == '9') number_[--k] = '0';
    if (k > sizeof number_ - numberDigits_) {
        ++number_[k - 1];
    } else {  // all nines: one digit more (20 digits hold any line count)
        ++numberDigits_;
        number_[sizeof number_ - numberDigits_] = '1';
    }
}

void ListingPostPass::AppendSeparator(std::string& out) const {
    if (sep_.size() == 1)
        out.push_back(sep_[0]);
    else
        out += sep_;
}

void ListingPostPass::Line(std::string_view text, std::string& out) {
    if (interval_) {
        if (sinceExtra_ == every_) {
            out += extra_;
            if (extraOwnLine_ && !extra_.empty() && extra_.back() != '\n' && extra_.back() != '\r')
                out += lineEnd_;
            sinceExtra_ = 0;
        }
        ++sinceExtra_;
    }
    if (counter_ && record_ == Record::Json) {
        NumberJson(text, out);
        return;
    }
    // Every line passes here: one-byte pieces are pushed, not appended as strings.
    if (counter_ && atFront_) {
        AppendNumberCell(out);
        AppendSeparator(out);
    }
    out += text;
    if (counter_ && !atFront_) {
        AppendSeparator(out);
        AppendNumberCell(out);
    }
    out += lineEnd_;
    CountLine();
}

void ListingPostPass::NumberJson(std::string_view text, std::string& out) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    char open = first < last ? text[first] : 0;
    const char close = open == '{' ? '}' : open == '[' ? ']' : 0;
    // The closing bracket that matches: the last one of its kind on the line (a line
    // of the HTML page's data ends in "],").
    const size_t end = close ? text.rfind(close) : std::string_view::npos;
    if (header_ || !close || end == std::string_view::npos || end <= first) {
        out += text;
    } else {
        const std::string_view member = open == '{' ? "\"line\":" : "";
        size_t inner = first + 1;
        while (inner < end && blank(text[inner])) ++inner;
        const bool empty = inner == end;
        if (atFront_) {
            out.append(text.substr(0, first + 1));
            out += member;
            AppendNumber(out);
            if (!empty) out += ',';
            out.append(text.substr(first + 1));
        } else {
            out.append(text.substr(0, end));
            if (!empty) out += ',';
            out += member;
            AppendNumber(out);
            out.append(text.substr(end));
        }
    }
    out += lineEnd_;
    CountLine();
}

}  // namespace fs
