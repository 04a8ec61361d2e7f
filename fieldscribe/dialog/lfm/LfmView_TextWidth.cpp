// Widths of texts in the host's dialog font, for the few texts this view must fit
// itself: the engine has no path ellipsis and tells no text's width.
#include "LfmView.h"
#include "PathFit.h"

namespace fs::lfmview {

namespace {

// Advances of DejaVu Sans (GTK's "Sans" on Debian) at 10 points and 96 DPI, each
// rounded up, for the printable ASCII characters from the blank on.
constexpr unsigned char kAscii[95] = {
    5,  6,  7,  12, 9,  13, 11, 4,  6,  6,  7,  12, 5,  5,  5,  5,   // blank to /
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  5,  5,  12, 12, 12, 8,   // 0 to ?
    14, 10, 10, 10, 11, 9,  8,  11, 11, 4,  4,  9,  8,  12, 10, 11,  // @ to O
    9,  11, 10, 9,  9,  10, 10, 14, 10, 9,  10, 6,  5,  6,  12, 7,   // P to _
    7,  9,  9,  8,  9,  9,  5,  9,  9,  4,  4,  8,  4,  13, 9,  9,   // ` to o
    9,  9,  6,  7,  6,  9,  8,  11, 8,  8,  7,  9,  5,  9,  12,      // p to ~
};
// Other characters: no letter of the font or of the fallback the host takes for
// East Asian scripts is wider than one em and a pixel.
constexpr int kOther = 15;

}  // namespace

int HostTextWidth(const std::string& utf8) {
    int width = 0;
    for (char c : utf8) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) width += kAscii[b - 0x20];
        else if (b >= 0xC0) width += kOther;  // the first byte of a longer character
        else if (b < 0x80) width += kOther;   // a control character shows as a box
    }
    return width;
}

std::string ShownText(const Widget& widget, const ControlModel& model) {
    if (widget.style & form_style::kPathEllipsis && widget.w > 0)
        return FitPath(model.Text, widget.w, HostTextWidth);
    return model.Text;
}

}  // namespace fs::lfmview
