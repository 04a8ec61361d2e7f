// Debian's audioinfo content plug-in answers only through ContentGetValueW, with the
// wide text types: Title, Artist and Album of an MP3 the test writes, compared with
// the tag it wrote.
#include "Platform.h"
#include "TestSupport.h"
#include "ContentPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kAudioInfo = "/usr/lib/doublecmd/plugins/wdx/audioinfo/audioinfo.wdx";

// An ID3v2.3 frame; `text` is already in the frame's encoding, `encoding` its byte.
std::string Frame(const char id[4], char encoding, const std::string& text) {
    const std::string body = std::string(1, encoding) + text;
    std::string f(id, 4);
    const uint32_t n = uint32_t(body.size());
    f += char(n >> 24);
    f += char(n >> 16);
    f += char(n >> 8);
    f += char(n);
    f += std::string(2, '\0');  // flags
    return f + body;
}

// UTF-16 with a byte order mark, as ID3v2.3 keeps Unicode texts.
std::string Utf16Bom(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes + std::string(2, '\0');
}

// An ID3v2.3 tag (sizes in 7-bit bytes) and a run of MPEG-1 Layer III frames
// (128 kbit/s, 44.1 kHz, stereo: 417 bytes each) holding silence.
std::string Mp3(const std::string& frames) {
    std::string tag = "ID3\x03";
    tag += std::string(2, '\0');  // revision, flags
    const uint32_t n = uint32_t(frames.size());
    tag += char((n >> 21) & 0x7F);
    tag += char((n >> 14) & 0x7F);
    tag += char((n >> 7) & 0x7F);
    tag += char(n & 0x7F);
    tag += frames;
    std::string audio;
    for (int i = 0; i < 40; ++i) {
        audio += "\xFF\xFB\x90\x64";
        audio += std::string(417 - 4, '\0');
    }
    return tag + audio;
}

TEST(AudioInfoPlugin, ReadsTheTagThroughTheWideEntryPoint) {
    ASSERT_TRUE(plat::FileExists(kAudioInfo))
        << kAudioInfo << " is missing: install Debian's doublecmd-plugins package";
    fstest::TempDir dir;
    // A file name outside ASCII, and texts in both of the tag's encodings.
    const std::string mp3 = dir / "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x98\x83.mp3";
    fstest::WriteFile(mp3, Mp3(Frame("TIT2", '\1', Utf16Bom(u"Caf\u00E9 \u65E5\u672C")) +
                               Frame("TPE1", '\0', "Field Scribe") +
                               Frame("TALB", '\1', Utf16Bom(u"\u0391\u03B8\u03AE\u03BD\u03B1"))));

    fs::ContentPlugin w;
    wdx::ContentDefaultParamStruct params{};
    params.size = sizeof params;
    params.PluginInterfaceVersionLow = 40;
    params.PluginInterfaceVersionHi = 1;
    std::strncpy(params.DefaultIniName, (dir / "contplug.ini").c_str(),
                 sizeof params.DefaultIniName - 1);
    ASSERT_TRUE(w.Load("audioinfo.wdx", kAudioInfo, params));
    w.Loaded = true;
    w.ReadFields();
    ASSERT_TRUE(w.FieldsRead);
    ASSERT_GT(w.FindField("Title"), 0);

    EXPECT_EQ(w.GetFieldValue(mp3, "Title", nullptr, false), "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(w.GetFieldValue(mp3, "Artist", nullptr, false), "Field Scribe");
    EXPECT_EQ(w.GetFieldValue(mp3, "Album", nullptr, false),
              "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1");
    w.Unload(true);
}

}  // namespace
