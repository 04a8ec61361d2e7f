// Every caption of every shipped language against its control's room in the layout
// table, measured in the font Double Commander draws its dialog engine's forms with:
// GTK 2's default "Sans 10" (DejaVu Sans on Debian), found through fontconfig and
// measured with FreeType. The host scales the form with the screen's resolution as it
// scales the font, so the texts are measured at 96 DPI, in the table's own units.
#include "ConfigForm.h"
#include "FirstUse.h"
#include "FormLayout.h"
#include "LanguageFile.h"
#include "LfmView.h"
#include "NullDialogView.h"
#include "TestSupport.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fstest {
namespace {

using fs::FormKind;
using fs::FormPlace;

// What GTK 2's default theme draws around a text, in the table's units: a check box's
// text starts after its border, focus line, 13-pixel mark and the spacing around it
// (21 pixels) and keeps its focus line on the right; a button's label sits within
// its frame, focus line and padding (5 pixels each side).
constexpr int kCheckMark = 22;
constexpr int kButtonFrame = 10;
constexpr int kGroupCaption = 16;
constexpr int kComboArrow = 36;
constexpr int kGroupMargin = 4;

std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out += cp;
        i += size_t(extra) + 1;
    }
    return out;
}

// One face of the host's font at 10 points.
class HostFont {
public:
    explicit HostFont(const char* pattern) {
        // A configuration of our own, destroyed below: the library's global one is never
        // freed, which the leak checker of the sanitizer build reports.
        FcConfig* config = FcInitLoadConfigAndFonts();
        FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        FcConfigSubstitute(config, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config, want, &result);
        FcChar8* file = nullptr;
        if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
            file_ = reinterpret_cast<const char*>(file);
        if (found) FcPatternDestroy(found);
        FcPatternDestroy(want);
        if (config) FcConfigDestroy(config);
        if (FT_Init_FreeType(&library_) != 0) return;
        if (file_.empty() || FT_New_Face(library_, file_.c_str(), 0, &face_) != 0) return;
        FT_Set_Char_Size(face_, 0, 10 * 64, 96, 96);
    }
    ~HostFont() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    HostFont(const HostFont&) = delete;
    HostFont& operator=(const HostFont&) = delete;

    bool Ok() const { return face_ != nullptr; }
    const std::string& File() const { return file_; }

    // The advance of a text on one line, kerning included, rounded up.
    int Width(const std::string& utf8) const {
        FT_Pos total = 0;
        FT_UInt previous = 0;
        for (char32_t c : Decode(utf8)) {
            const FT_UInt glyph = FT_Get_Char_Index(face_, c);
            if (previous && glyph && FT_HAS_KERNING(face_)) {
                FT_Vector kern{};
                FT_Get_Kerning(face_, previous, glyph, FT_KERNING_UNFITTED, &kern);
                total += kern.x;
            }
            if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING) == 0)
                total += face_->glyph->advance.x;
            previous = glyph;
        }
        return int((total + 63) / 64);
    }
    int LineHeight() const { return int((face_->size->metrics.height + 63) / 64); }

    // The lines a text takes when wrapped at word boundaries within `width`.
    int Lines(const std::string& text, int width) const {
        std::istringstream words(text);
        std::string word, line;
        int lines = 0;
        while (words >> word) {
            const std::string longer = line.empty() ? word : line + " " + word;
            if (line.empty() || Width(longer) <= width) {
                line = longer;
                continue;
            }
            ++lines;
            line = word;
        }
        return lines + (line.empty() ? 0 : 1);
    }

private:
    std::string file_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};


bool StartsIn(const FormPlace& p, const FormPlace& group) {
    return group.kind == FormKind::GroupBox && p.page == group.page && &p != &group &&
           p.x >= group.x && p.y >= group.y && p.x < group.x + group.w && p.y < group.y + group.h;
}

// The room of a label that sizes itself: up to the next control on its line, else to
// the edge of its group box or page.
int RoomOf(const FormPlace& label) {
    int right = label.page == fs::kFormBottomBar ? fs::FormFrame::kClientWidth
                                                 : fs::FormFrame::kPageRight;
    for (const FormPlace& other : fs::FormLayout()) {
        if (&other == &label || other.page != label.page) continue;
        if (StartsIn(label, other)) {
            right = std::min(right, other.x + other.w - kGroupMargin);
            continue;
        }
        const int top = other.y, bottom = other.y + std::max(other.h, 13);
        const bool sameLine = top < label.y + 13 && label.y < bottom;
        if (sameLine && other.x > label.x && other.kind != FormKind::GroupBox)
            right = std::min(right, other.x - 2);
    }
    return right - label.x;
}

// The texts the language gives its controls, and each fault: "Button4 "Bearbeiten"
// needs 92, has 64".
std::vector<std::string> Misfits(const fs::LanguageFile& language, const HostFont& regular,
                                 const HostFont& bold) {
    fstest::NullDialogView view;
    fs::ConfigForm form(view);
    form.ApplyLanguage(language);
    std::vector<std::string> faults;
    for (const FormPlace& p : fs::FormLayout()) {
        const fs::ControlModel& control = form.*(p.model);
        std::string text = control.Text;
        // A combo box shows any of its entries.
        if (p.kind == FormKind::ComboBox)
            for (const std::string& entry : control.Items)
                if (regular.Width(entry) > regular.Width(text)) text = entry;
        // Edit boxes hold the user's values; the comment and the converted templates
        // are the user's texts too.
        if (text.empty() || p.kind == FormKind::Edit || p.kind == FormKind::ListBox) continue;
        if (p.style & (fs::form_style::kNoWrap | fs::form_style::kWrapAnywhere)) continue;
        const HostFont& font = p.style & fs::form_style::kBold ? bold : regular;
        const int width = font.Width(text);
        int needed = width, room = p.w;
        switch (p.kind) {
            case FormKind::CheckBox:
            case FormKind::RadioButton: needed += kCheckMark; break;
            case FormKind::Button:
            case FormKind::Link: needed += kButtonFrame; break;
            case FormKind::GroupBox: needed += kGroupCaption; break;
            case FormKind::ComboBox: needed += kComboArrow; break;
            default: break;
        }
        const std::string who = std::string(p.name) + " \"" + text + "\"";
        if (p.kind == FormKind::Label && p.w > 0 && p.h > 0) {
            const int lines = font.Lines(text, p.w);
            if (lines * font.LineHeight() > p.h)
                faults.push_back(who + " takes " + std::to_string(lines) + " lines of " +
                                 std::to_string(font.LineHeight()) + ", has " + std::to_string(p.h));
            continue;
        }
        if (p.kind == FormKind::Label && p.w == 0) room = RoomOf(p);
        if (needed > room)
            faults.push_back(who + " needs " + std::to_string(needed) + ", has " +
                             std::to_string(room));
    }
    return faults;
}

class TextFitInDoubleCommander : public ::testing::Test {
protected:
    HostFont regular_{"Sans-10"};
    HostFont bold_{"Sans-10:bold"};
};

TEST_F(TextFitInDoubleCommander, TheFontIsTheOneTheHostDraws) {
    ASSERT_TRUE(regular_.Ok()) << "no font for \"Sans\"";
    EXPECT_NE(regular_.File().find("DejaVuSans"), std::string::npos) << regular_.File();
    // Double Commander at 100 DPI drew this caption 299 pixels wide: 287 units.
    EXPECT_NEAR(regular_.Width("Pack if only one scheme has the extension"), 287, 6);
    EXPECT_GT(bold_.Width("Import"), regular_.Width("Import"));
}

TEST_F(TextFitInDoubleCommander, EveryCaptionOfEveryShippedLanguageFitsItsControl) {
    ASSERT_TRUE(regular_.Ok() && bold_.Ok());
    for (const char* file : {"English.lng", "German.lng", "French.lng"}) {
        fs::LanguageFile language(BinFile("Fieldscribe.wcx"));
        language.LoadLanguage(file);
        ASSERT_FALSE(language.Button[1].empty()) << file << " was not found";
        for (const std::string& fault : Misfits(language, regular_, bold_))
            ADD_FAILURE() << language.Language << " (" << file << "): " << fault;
    }
}

// The comment of every ready scheme, shown beside the scheme list when it is chosen:
// each of its lines within the label's width, wrapped at words where the label wraps,
// all of them in its height.
TEST_F(TextFitInDoubleCommander, EveryReadySchemesCommentFitsBesideTheList) {
    ASSERT_TRUE(regular_.Ok());
    const FormPlace* label = nullptr;
    for (const FormPlace& p : fs::FormLayout())
        if (std::string(p.name) == "Label34") label = &p;
    ASSERT_NE(label, nullptr);
    std::istringstream schemes(fs::kStarterSchemes);
    int comments = 0;
    for (std::string line; std::getline(schemes, line);) {
        const std::string key = "DisplayComment=";
        if (line.rfind(key, 0) != 0) continue;
        std::string comment = line.substr(key.size());
        if (comment.size() >= 2 && comment.front() == '"' && comment.back() == '"')
            comment = comment.substr(1, comment.size() - 2);
        int lines = 0;  // the two characters \n break a comment's lines
        for (size_t at = 0;;) {
            const size_t end = comment.find("\\n", at);
            const std::string part = comment.substr(at, end - at);
            if (label->style & fs::form_style::kNoWrap) {  // a line the label does not wrap
                EXPECT_LE(regular_.Width(part), label->w) << "\"" << part << "\" is cut at the right edge";
            }
            lines += std::max(1, regular_.Lines(part, label->w));
            if (end == std::string::npos) break;
            at = end + 2;
        }
        ++comments;
        EXPECT_LE(lines * regular_.LineHeight(), label->h)
            << "\"" << comment << "\" takes " << lines << " lines of " << regular_.LineHeight();
    }
    EXPECT_GE(comments, 8) << "the ready schemes' comments were found";
}

// The language chooser's entries: each shipped file with its language's name.
TEST_F(TextFitInDoubleCommander, EveryLanguageEntryFitsTheChooser) {
    ASSERT_TRUE(regular_.Ok());
    const FormPlace* chooser = nullptr;
    for (const FormPlace& p : fs::FormLayout())
        if (std::string(p.name) == "ComboBox1") chooser = &p;
    ASSERT_NE(chooser, nullptr);
    const std::vector<fs::LanguageChoice> entries =
        fs::LanguageFile(BinFile("Fieldscribe.wcx")).ListLanguageChoices();
    ASSERT_EQ(entries.size(), 3u);
    for (const fs::LanguageChoice& entry : entries)
        EXPECT_LE(regular_.Width(entry.name) + kComboArrow, chooser->w) << entry.name;
}

// The view fits the sample folder's path into its label itself (the engine has no path
// ellipsis and tells no widths): its estimate of a text's width must never be below the
// font's, and not so far above that a path is cut much shorter than its room.
TEST_F(TextFitInDoubleCommander, TheViewsWidthEstimateNeverFallsShort) {
    ASSERT_TRUE(regular_.Ok());
    std::string ascii;
    for (char c = ' '; c < 0x7F; ++c) ascii += c;
    const std::string texts[] = {
        ascii, "mmmmmmmmWWWWWWWW@@@@%%%%", "AVAVAVA To Ty Yo LT", "iiiilllljjjj....||||",
        "\xC3\x89t\xC3\xA9 \xC3\xA0 la fa\xC3\xA7on \xC3\x86\xC5\x92\xC3\x9F\xC3\xA6\xC5\x93",
        "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD1\x84\xD0\xB8\xD0\xB8 \xD0\x96\xD0\xA9\xD0\xAE",
        "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE2\x80\xA6 \xE2\x82\xAC",
    };
    for (const std::string& text : texts)
        EXPECT_GE(fs::lfmview::HostTextWidth(text), regular_.Width(text)) << text;
    const std::string path = "/home/someone/projects/fieldscribe/sample-folder/photos";
    EXPECT_LE(fs::lfmview::HostTextWidth(path), regular_.Width(path) * 6 / 5) << path;
}

TEST_F(TextFitInDoubleCommander, ALongSampleFolderShowsItsStartAndEndInItsLabel) {
    ASSERT_TRUE(regular_.Ok());
    const fs::lfmview::Widget* label = nullptr;
    for (const fs::lfmview::Widget& w : fs::lfmview::Layout())
        if (std::string(w.name) == "Label38") label = &w;
    ASSERT_NE(label, nullptr);
    const struct {
        std::string path, start, end;
    } cases[] = {
        {"/tmp/fs-shots.dwuim7zk/plugins/fieldscribe/Sample", "/tmp/", "/fieldscribe/Sample"},
        {"/home/someone/Dokumente/\xC3\x9C" "bersetzungen/Gr\xC3\xB6\xC3\x9F" "enverh\xC3\xA4ltnisse/Sample",
         "/home/", "/Sample"},
        {"/srv/" + std::string(80, 'm'), "", "mmmm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fs::ControlModel model;
        model.Text = c.path;
        const std::string shown = fs::lfmview::ShownText(*label, model);
        EXPECT_NE(shown, c.path);
        EXPECT_LE(regular_.Width(shown), label->w) << shown;
        EXPECT_EQ(shown.rfind(c.start, 0), 0u) << shown;
        EXPECT_EQ(shown.compare(shown.size() - c.end.size(), c.end.size(), c.end), 0) << shown;
    }
    fs::ControlModel fits;
    fits.Text = "/usr/share/fieldscribe/Sample";
    EXPECT_EQ(fs::lfmview::ShownText(*label, fits), fits.Text);
}

// The measure itself: a caption that is too long for its control is named with its
// language, and one that fits is not.
TEST_F(TextFitInDoubleCommander, ATooLongCaptionIsNamed) {
    ASSERT_TRUE(regular_.Ok() && bold_.Ok());
    fs::LanguageFile language(BinFile("Fieldscribe.wcx"));
    language.LoadLanguage("English.lng");
    language.Button[4] = "Edit the selected scheme";  // beside deleteButton under the list
    language.CheckBox[13] = "Remember";
    const std::vector<std::string> faults = Misfits(language, regular_, bold_);
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0].rfind("Button4 \"Edit the selected scheme\" needs ", 0), 0u) << faults[0];
}

}  // namespace
}  // namespace fstest
