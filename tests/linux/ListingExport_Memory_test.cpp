// The listing export's memory on Linux, where the address space of a process can be
// limited: a listing is reserved from what its lines take, not from the length of
// the source folder times the number of names.
#include "HostHarness.h"
#include "Platform.h"
#include "SameBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The address space the process holds now, from /proc.
size_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    size_t kb = 0;
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

// Lowers the soft address-space limit for one scope.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(size_t bytes) {
        getrlimit(RLIMIT_AS, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_AS, &lower) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
    bool set() const { return set_; }

private:
    rlimit old_{};
    bool set_ = false;
};

TEST(ListingExportMemory, ManyNamesUnderADeepSourceFolderNeedOnlyTheirListing) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
    fstest::TempDir dir;
    fstest::PluginHost host;
    ASSERT_TRUE(host.loaded());
    fstest::WriteFile(dir / "Fieldscribe.ini", "[Main]\nRememberLast=0\n[PluginList]\n");
    fstest::WriteFile(dir / "Scheme.ini", "[Names]\nUse=c\nName=%N\n");
    // 100 000 names of 7 bytes under an 8 000-byte folder: a 0.9 MB listing, for which
    // names x (folder + 64) would reserve 800 MB.
    std::vector<std::string> names;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        names.push_back("n" + std::to_string(1000000 + i).substr(1));
        expected += names.back() + "\r\n";
    }
    const std::string src = "/" + std::string(7998, 'd') + "/";
    std::string out;
    int result = 0;
    {
        const AddressSpaceLimit limit(AddressSpaceBytes() + (400u << 20));
        ASSERT_TRUE(limit.set());
        result = host.Export(names, "Names", dir / "contplug.ini", "", dir / "Fieldscribe.ini", src, out);
    }
    EXPECT_EQ(result, int(expected.size()));
    EXPECT_TRUE(fstest::SameBytes(expected, out));
}

}  // namespace
