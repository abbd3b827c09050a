// The profile: base frequency and the recent-file list.
#include <gtest/gtest.h>

#include <QSettings>
#include <clocale>

#include "app/CProfile.h"
#include "app/ProfileSandbox.h"

namespace test_profile {

namespace {

// One row per way the stored base frequency may look. stored is the raw string written under the
// key, and read is what ReadBaseFrequency must return for it.
struct StoredFrequency {
    const char* name;
    const char* stored;  // nullptr: no value at all
    double read;
};
void PrintTo(const StoredFrequency& row, std::ostream* os) { *os << row.name; }

// Missing, empty, zero and non-numeric values all fall back to 440. "443Hz" reads as 443 from its
// leading number, and 1000 is kept although it is far from the usual range.
const StoredFrequency kStored[] = {
    {"Missing", nullptr, 440.0},   {"Empty", "", 440.0},
    {"Zero", "0", 440.0},          {"ZeroFixed", "0.000000", 440.0},
    {"NotANumber", "abc", 440.0},  {"Written", "442.500000", 442.5},
    {"Plain", "415", 415.0},       {"OutOfRangeKept", "1000", 1000.0},
    {"TrailingText", "443Hz", 443.0},
};

class StoredFrequencyTest : public ::testing::TestWithParam<StoredFrequency> {};

TEST_P(StoredFrequencyTest, ReadsAsTheProgramStartsWithIt) {
    const StoredFrequency& c = GetParam();
    ClearProfile();
    // With no stored text, the key is not written at all, which is different from the Empty row,
    // where an empty string is stored.
    if (c.stored) {
        // A QSettings opened with CProfile's organization and application names reaches the same
        // file that CProfile reads.
        QSettings settings(CProfile::kOrganization, CProfile::kApplication);
        settings.setValue(CProfile::kBaseFrequencyKey, QString::fromUtf8(c.stored));
    }
    EXPECT_DOUBLE_EQ(CProfile().ReadBaseFrequency(), c.read);
}

INSTANTIATE_TEST_SUITE_P(Profile, StoredFrequencyTest, ::testing::ValuesIn(kStored),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Profile, BaseFrequencyIsWrittenAsFixedSixDecimalsUnderAnyLocale) {
    ClearProfile();
    // A decimal comma in the C locale must not reach the file.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    CProfile().WriteBaseFrequency(442.5);
    if (previous) std::setlocale(LC_NUMERIC, "C");
    QSettings settings(CProfile::kOrganization, CProfile::kApplication);
    EXPECT_EQ(settings.value(QStringLiteral("BaseFrequency/Default")).toString(),
              QStringLiteral("442.500000"));
    EXPECT_DOUBLE_EQ(CProfile().ReadBaseFrequency(), 442.5);
}

TEST(Profile, ProfileLivesUnderTheMakerAndTitle) {
    const QString file = ProfileSandbox::ProfileFile();
    // The file path ends in the organization folder and the application name with ".conf", as
    // QSettings builds it on this platform.
    EXPECT_TRUE(file.endsWith(QStringLiteral("/Hollinwerk/カンヴォクサ.conf"))) << file.toStdString();
}

// Adding a, b, c and d gives d, c, b, a. Adding b again moves it to the front without a duplicate.
// Adding e then drops a, the oldest, to keep four entries.
TEST(Profile, RecentFilesMoveToTheFrontAndKeepFour) {
    QStringList files;
    for (const char* f : {"/a.kvx", "/b.kvx", "/c.kvx", "/d.kvx"})
        files = CProfile::WithRecentFile(files, QString::fromUtf8(f));
    EXPECT_EQ(files, QStringList({"/d.kvx", "/c.kvx", "/b.kvx", "/a.kvx"}));
    files = CProfile::WithRecentFile(files, QStringLiteral("/b.kvx"));
    EXPECT_EQ(files, QStringList({"/b.kvx", "/d.kvx", "/c.kvx", "/a.kvx"}));
    files = CProfile::WithRecentFile(files, QStringLiteral("/e.kvx"));
    EXPECT_EQ(files, QStringList({"/e.kvx", "/b.kvx", "/d.kvx", "/c.kvx"}));
}

TEST(Profile, RecentFilesRoundTripInTheirSection) {
    ClearProfile();
    CProfile().WriteRecentFiles({"/x/one.kvx", "/x/two.kvx"});
    EXPECT_EQ(CProfile().RecentFiles(), QStringList({"/x/one.kvx", "/x/two.kvx"}));
    QSettings settings(CProfile::kOrganization, CProfile::kApplication);
    // Entries are stored as File1, File2 and so on, in list order, under the "Recent File List"
    // section.
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString(),
              QStringLiteral("/x/one.kvx"));
    // A shorter list removes the old entries.
    CProfile().WriteRecentFiles({"/x/three.kvx"});
    EXPECT_EQ(CProfile().RecentFiles(), QStringList({"/x/three.kvx"}));
}

}  // namespace

}  // namespace test_profile
