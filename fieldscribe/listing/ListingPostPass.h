// Numbering and interval text, applied as the listing is written: a listing of any
// length passes through in pieces and is never held whole for it.
#pragma once

#include <string>
#include <string_view>

namespace fs {

class ListingRun;

// Every line gets the number of its place (from 0), at least as many digits as the
// counter width asks, in front of the line or after it with the divider between;
// every n-th line gets the additional text in front; every line ends with CR LF.
// Lines end at CR LF, LF or a lone CR; a last line without an end is a line too.
// With Escape=csv a line break between an odd and an even double quote is inside a
// quoted cell: it is the cell's text, not a line end, and is kept as it is.
//
// A data scheme's records stay whole: with Escape=csv the number is a cell of its own
// (the header's lines get the caption "#"); with Escape=json it is a member "line" of
// a line that is an object, an element of a line that is an array, and a line that is
// neither (the header's, the footer's) is left as it is. The additional text is a line
// of its own, never glued to a record. Lines end as the scheme's LineEnd says.
class ListingPostPass {
public:
    explicit ListingPostPass(ListingRun& run);
    // Appends to `out` every line `text` completes. A line whose end has not come yet
    // waits for the next text, or for Finish.
    void Feed(std::string_view text, std::string& out);
    // The same as Feed(text) and Feed("\r\n") one after the other, without joining them:
    // a rendered line goes through as it is.
    void FeedLine(std::string_view text, std::string& out);
    // The last line, when it has no end of its own.
    void Finish(std::string& out);
    // The lines fed until the next call are the header's.
    void HeaderLines(bool on) {
        header_ = on;
        caption_ = on && record_ == Record::Csv;
    }

private:
    void Line(std::string_view text, std::string& out);
    void NumberJson(std::string_view text, std::string& out);
    // The line of p[from, to), after what waits in partial_.
    void Complete(const char* p, size_t from, size_t to, std::string& out);
    void AppendNumber(std::string& out) const;
    // With Escape=csv the header's lines get the number cell's caption instead.
    void AppendNumberCell(std::string& out) const {
        if (caption_)
            out.push_back('#');
        else
            AppendNumber(out);
    }
    void AppendSeparator(std::string& out) const;
    size_t LineEnd(const char* p, size_t start, size_t size);

    bool counter_ = false, atFront_ = false, interval_ = false;
    size_t width_ = 0;
    std::string sep_, extra_;
    long every_ = 0;
    // The next line's number as its decimal digits at the end of number_, every place in
    // front of them a '0' that pads it: counting up in place costs a few instructions a
    // line, converting the number anew a hundred.
    char number_[48];
    size_t numberDigits_ = 1;
    void CountLine();
    long sinceExtra_ = 0;  // lines since the last additional text
    std::string partial_;  // a line whose end has not come yet
    bool skipLf_ = false;  // the last text ended with a CR that may pair with an LF
    // How a number joins a line; with Csv, line breaks inside quoted cells are no line ends.
    enum class Record { Text, Csv, Json } record_ = Record::Text;
    bool inQuotes_ = false;  // Csv: the text so far has opened a quoted cell
    bool header_ = false;
    bool caption_ = false;  // the header's lines, and the number is a CSV cell
    bool extraOwnLine_ = false;  // a data scheme: the additional text is a line of its own
    const char* lineEnd_ = "\r\n";
};

}  // namespace fs
