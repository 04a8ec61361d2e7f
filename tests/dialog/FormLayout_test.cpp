// The layout table every view of the dialog reads: each control inside its page and
// its frame, no two controls on one spot, every name one of the form's controls, and
// the editor's preview column kept free.
#include "FormLayout.h"
#include "NullDialogView.h"
#include "ConfigForm.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fstest {
namespace {

using fs::FormFrame;
using fs::FormKind;
using fs::FormLayout;
using fs::FormPlace;
using fs::FormRect;

// The room a control takes for sure: a label that sizes itself has no width of its
// own (the text-fit tests measure it), a combo box is as high as an edit box closed.
FormRect Box(const FormPlace& p) {
    int h = p.h;
    if (p.kind == FormKind::ComboBox) h = 21;
    if (p.kind == FormKind::Link && h == 0) h = 17;
    if (p.kind == FormKind::Label && h == 0) h = 13;
    return {p.x, p.y, p.w, h};
}

bool Overlap(const FormRect& a, const FormRect& b) {
    return a.w > 0 && b.w > 0 && a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() &&
           b.y < a.Bottom();
}

bool StartsIn(const FormPlace& p, const FormPlace& group) {
    return p.page == group.page && &p != &group && p.x >= group.x && p.y >= group.y &&
           p.x < group.x + group.w && p.y < group.y + group.h;
}

TEST(FormLayoutTable, EveryControlLiesInsideItsPageOrTheBar) {
    for (const FormPlace& p : FormLayout()) {
        SCOPED_TRACE(p.name);
        const FormRect r = Box(p);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        if (p.page == fs::kFormBottomBar) {
            EXPECT_LE(r.Right(), FormFrame::kClientWidth);
            EXPECT_LE(r.Bottom(), FormFrame::kBarHeight);
            continue;
        }
        EXPECT_LE(r.Right(), FormFrame::kPageRight);
        EXPECT_LE(r.Bottom(), FormFrame::kPageBottom);
    }
}

TEST(FormLayoutTable, NoTwoControlsShareASpotAndGroupsHoldWhatStartsInThem) {
    const auto& layout = FormLayout();
    for (const FormPlace& p : layout) {
        for (const FormPlace& q : layout) {
            if (&p >= &q || p.page != q.page) continue;
            // A group box frames the controls inside it.
            if (p.kind == FormKind::GroupBox && StartsIn(q, p)) continue;
            if (q.kind == FormKind::GroupBox && StartsIn(p, q)) continue;
            EXPECT_FALSE(Overlap(Box(p), Box(q))) << p.name << " and " << q.name;
        }
        if (p.kind != FormKind::GroupBox) continue;
        for (const FormPlace& inner : layout) {
            if (!StartsIn(inner, p)) continue;
            // Clear of the frame's line on the right and at the bottom.
            EXPECT_LE(Box(inner).Right(), p.x + p.w - 4) << inner.name << " in " << p.name;
            EXPECT_LE(Box(inner).Bottom(), p.y + p.h - 2) << inner.name << " in " << p.name;
        }
    }
}

TEST(FormLayoutTable, ThePreviewColumnHoldsThePreviewAndTheCommentButtonPlaceStaysFree) {
    const std::set<std::string> preview = {"Label39", "Label38", "Memo2", "Label37", "Button15"};
    const struct {
        const char* what;
        FormRect area;
        std::set<std::string> own;  // the controls that belong there
    } reserved[] = {{"the preview column", fs::kPreviewArea, preview},
                    {"the comment button", fs::kCommentButtonPlace, {}}};
    for (const auto& r : reserved) {
        EXPECT_LE(r.area.Right(), FormFrame::kPageRight) << r.what;
        EXPECT_LE(r.area.Bottom(), FormFrame::kPageBottom) << r.what;
        size_t inside = 0;
        for (const FormPlace& p : FormLayout()) {
            if (p.page != 1) continue;
            if (!r.own.count(p.name)) {
                EXPECT_FALSE(Overlap(Box(p), r.area)) << p.name << " in " << r.what;
                continue;
            }
            const FormRect b = Box(p);
            EXPECT_TRUE(b.x >= r.area.x && b.y >= r.area.y && b.Right() <= r.area.Right() &&
                        b.Bottom() <= r.area.Bottom())
                << p.name << " outside " << r.what;
            ++inside;
        }
        EXPECT_EQ(inside, r.own.size()) << r.what;
    }
    EXPECT_FALSE(Overlap(fs::kPreviewArea, fs::kCommentButtonPlace));
}

TEST(FormLayoutTable, EveryPlaceIsOneControlOfTheFormUnderItsOwnName) {
    fstest::NullDialogView view;
    fs::ConfigForm form(view);
    std::set<std::string> names;
    std::set<const fs::ControlModel*> controls;
    for (const FormPlace& p : FormLayout()) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(names.insert(p.name).second) << "placed twice";
        EXPECT_TRUE(controls.insert(&(form.*(p.model))).second) << "shares its control";
        EXPECT_EQ(fs::FindFormPlace(p.name), &p);
        // The name's number is the one the language files and the Windows ids use.
        EXPECT_EQ(std::string(p.name).find(std::to_string(p.Number())),
                  std::string(p.name).size() - std::to_string(p.Number()).size());
        const bool clickable = p.kind == FormKind::Button || p.kind == FormKind::Link;
        if (!clickable) continue;
        EXPECT_NE(p.click, nullptr) << "a button that runs nothing";
    }
    EXPECT_EQ(fs::FindFormPlace("Edit99"), nullptr);
}

}  // namespace
}  // namespace fstest
