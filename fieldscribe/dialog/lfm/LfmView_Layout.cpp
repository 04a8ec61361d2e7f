// The dialog layer's layout table as controls of the host's form text. A link is a
// flat button here, centred on the line its label would sit on.
#include "LfmView.h"

namespace fs::lfmview {

const char* const kPagePanels[3] = {"Page1", "Page2", "Page3"};
const char* const kPageButtons[3] = {"TabSheet1", "TabSheet2", "TabSheet3"};

namespace {

constexpr int kEditHeight = 21;
constexpr int kLinkHeight = 23;
constexpr int kLinkRaise = 3;

std::vector<Widget> BuildLayout() {
    std::vector<Widget> layout;
    for (const FormPlace& place : FormLayout()) {
        Widget widget{place.model, place.name, place.kind, place.page, place.x, place.y,
                      place.w, place.h, place.style, place.click, place.doubleClick};
        if (place.kind == Kind::Link) {
            widget.y -= kLinkRaise;
            widget.h = kLinkHeight;
        }
        // The engine's combo box is as high as an edit box; its list opens by itself.
        if (place.kind == Kind::ComboBox) widget.h = kEditHeight;
        layout.push_back(widget);
    }
    return layout;
}

}  // namespace

const std::vector<Widget>& Layout() {
    static const std::vector<Widget> layout = BuildLayout();
    return layout;
}

}  // namespace fs::lfmview
