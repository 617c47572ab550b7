/*
 * Checks how an app's picture is chosen and drawn: an icon found through its desktop file first,
 * then one its windows carry, and a coloured tile with a letter when there is neither. Pictures of
 * one flat colour stand for the sources, so reading a single pixel tells which was used. Counting
 * callbacks and a clock set by hand show what the provider keeps and when it asks again. The
 * desktop and theme cases write real files, including pipes that would block a careless reader.
 * They also change Qt's theme name, which the whole process shares, so their fixtures put it back.
 */
#include "Views/Shared/AppIconProvider.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Shared/LetterTile.h"

#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/ViewTesting.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ferrow {
namespace {

namespace fsys = std::filesystem;
using platform::bundles::DesktopFileBundles;
using platform::bundles::IconThemes;

struct SeedCase {
    std::string seed;
    std::size_t index;
    // GoogleTest finds this friend through the argument's type. It prints the seed alone where the
    // default would print the object's bytes.
    friend void PrintTo(const SeedCase& row, std::ostream* os) { *os << row.seed; }
};

class LetterTileColorTest : public ::testing::TestWithParam<SeedCase> {};

// The two checks tie the number to the colour: the first fixes the hash, the second shows that
// color() takes the palette entry at that index and nothing else.
TEST_P(LetterTileColorTest, HashesUnicodeScalars) {
    EXPECT_EQ(LetterTile::colorIndex(GetParam().seed), GetParam().index);
    EXPECT_EQ(LetterTile::color(GetParam().seed), LetterTile::palette()[GetParam().index]);
}

// The single-character seeds can be followed by hand as the scalar modulo ten: "a" is 97 and gives
// 7, U+00E9 is 233 and gives 3, U+1F600 is 128512 and gives 2. The broken sequence gives 6, from
// two replacement characters; a single U+FFFD is 65533 and would give 3. An empty seed gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, LetterTileColorTest,
                         ::testing::Values(SeedCase{"a", 7}, SeedCase{"ab", 5},
                                           SeedCase{"com.apple.Safari", 7},
                                           SeedCase{"com.apple.Terminal", 3}, SeedCase{"", 0},
                                           // One scalar each, not its UTF-8 bytes or UTF-16 units.
                                           SeedCase{"\u00e9", 3}, SeedCase{"\U0001F600", 2},
                                           // Each byte of a broken sequence is one U+FFFD.
                                           SeedCase{"\xe2\x82", 6}));

// The order counts as much as the colours, since a seed is turned into an index. Moving an entry
// would recolour every app whose seed falls on it.
TEST(LetterTilePaletteTest, HoldsTheTenOpaqueColours) {
    const std::array<QRgb, 10> expected{0x2563EB, 0xC2410C, 0x0F766E, 0x7C3AED, 0xB91C1C,
                                        0x4B5563, 0x0E7490, 0xA16207, 0x15803D, 0xBE185D};
    // The table lists only red, green and blue. Setting the top byte to FF adds full opacity, so
    // an entry with any transparency would fail.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(LetterTile::palette()[i].rgba(), 0xFF000000 | expected[i]) << i;
}

struct LetterCase {
    // Names the test in place of the text, which may be empty or hold characters that GoogleTest
    // does not accept in a name.
    std::string label;
    std::string text;
    QString letter;
    friend void PrintTo(const LetterCase& row, std::ostream* os) { *os << row.label; }
};

class LetterTileLetterTest : public ::testing::TestWithParam<LetterCase> {};

// The letter is a QString and not a QChar, because one code point outside the basic plane takes
// two UTF-16 units.
TEST_P(LetterTileLetterTest, TakesTheFirstCodePointUpperCased) {
    EXPECT_EQ(LetterTile::letter(GetParam().text), GetParam().letter);
}

// What counts is the code point, not the visible character: a precomposed "é" becomes "É", while
// "e" with a separate accent gives a bare "E". U+10428 becomes U+10400 only if its two UTF-16
// units are upper-cased together. Bytes that are not valid UTF-8, the overlong form included, give
// U+FFFD. The invalid byte is a literal of its own because "\xffabc" would be read as one long
// escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetterTileLetterTest,
    ::testing::Values(LetterCase{"Upper", "Safari", "S"}, LetterCase{"Lower", "safari", "S"},
                      LetterCase{"Empty", "", ""}, LetterCase{"Accented", "\u00e9clair", "\u00c9"},
                      LetterCase{"Emoji", "\U0001F600 Smile", "\U0001F600"},
                      LetterCase{"NonBMPUpperCased", "\U00010428x", "\U00010400"},
                      LetterCase{"RightToLeft", "\u0633\u0641\u0627\u0631\u064a", "\u0633"},
                      LetterCase{"CombiningMarkStaysBehind", "e\u0301", "E"},
                      LetterCase{"OverlongForm", "\xc0\x80x", "\ufffd"},
                      LetterCase{"InvalidByte",
                                 "\xff"
                                 "abc",
                                 "\ufffd"}),
    [](const auto& info) { return info.param.label; });

struct TileCase {
    std::string label;
    std::string text;
    std::string seed;
    // Whether the middle of the tile must hold anything besides the fill. An empty name still gets
    // its coloured square.
    bool hasLetter;
    friend void PrintTo(const TileCase& row, std::ostream* os) { *os << row.label; }
};

class LetterTileDrawingTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(LetterTileDrawingTest, DrawsTheColouredSquareAndItsLetter) {
    const auto& row = GetParam();
    // Converted to plain ARGB so that a pixel can be compared directly with the colour's rgba()
    // value, whatever format the pixmap uses.
    const QImage image = LetterTile::pixmap(row.text, row.seed, 44, 1)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(44, 44));
    // The radius comes to 0.24 times 44, about 10.6 pixels, so the corner pixel lies outside the
    // shape. The pixel halfway along the top edge is well clear of both corners and of the letter,
    // and must have the exact fill.
    const QRgb fill = LetterTile::color(row.seed).rgba();
    // Rounded corners: radius 0.24 of the side.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(22, 1), fill);
    // Counts the pixels that differ from the fill in the middle half of the tile, 22 by 22 from 11
    // to 32. The shape of a letter depends on the fonts installed, so any mark will do, while a
    // tile with no letter must have none at all.
    int marked = 0;
    for (int y = 11; y < 33; ++y) {
        for (int x = 11; x < 33; ++x)
            marked += image.pixel(x, y) != fill;
    }
    EXPECT_EQ(marked > 0, row.hasLetter) << marked;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetterTileDrawingTest,
    ::testing::Values(TileCase{"Letter", "safari", "com.apple.Safari", true},
                      TileCase{"EmptyNameHasNoLetter", "", "com.example.none", false},
                      TileCase{"EmptyEverything", "", "", false},
                      TileCase{"Emoji", "\U0001F600", "emoji", true},
                      TileCase{"RightToLeft", "\u05e2\u05d1\u05e8\u05d9\u05ea", "he", true}),
    [](const auto& info) { return info.param.label; });

TEST(LetterTileDrawingTest, DrawsAtTheDevicePixelRatio) {
    // A side of 30 at a ratio of 2 makes 60 real pixels. The ratio has to be set on the pixmap as
    // well, or it would be laid out at twice its size.
    const QPixmap& tile = LetterTile::pixmap("Mail", "mail", 30, 2);
    EXPECT_EQ(tile.size(), QSize(60, 60));
    EXPECT_EQ(tile.devicePixelRatio(), 2);
}

TEST(LetterTileCacheTest, StaysBoundedAndStillDrawsEachTileRight) {
    // Kept as an image of its own, so it stays comparable after the cache has dropped the tile it
    // came from.
    const QImage first = LetterTile::pixmap("Alpha", "alpha", 200, 1).toImage();
    // Names bring any letter: many more large tiles than the cache holds.
    for (char32_t scalar = 0x100; scalar < 0x100 + 300; ++scalar) {
        // Runs from U+0100 to U+022B. A tile of 200 by 200 pixels takes 160,000 bytes at four
        // bytes a pixel, so the limit is put under pressure quickly. It is checked after each
        // tile, because a cache trimmed only now and then could pass a single check at the end.
        const QString text = QString::fromUcs4(&scalar, 1);
        LetterTile::pixmap(text.toStdString(), "seed", 200, 1);
        ASSERT_LE(LetterTile::cachedBytes(), LetterTile::cacheBytes);
    }
    // Whether this tile is still held or drawn again, the picture must be the same as the first
    // one.
    EXPECT_EQ(LetterTile::pixmap("Alpha", "alpha", 200, 1).toImage(), first);
    // What was drawn last is kept.
    const QPixmap recent = LetterTile::pixmap("Zeta", "zeta", 44, 1);
    // Copies of a pixmap share its cache key, while one drawn again gets a new key. Equal keys
    // therefore show that the second request was served from the cache, which equal pixels could
    // not.
    EXPECT_EQ(LetterTile::pixmap("Zeta", "zeta", 44, 1).cacheKey(), recent.cacheKey());
}

struct EnvironmentCase {
    std::string label;
    // Stands in for the process environment, so the cases neither depend on the machine's
    // variables nor change them for other tests.
    std::map<std::string, std::string> variables;
    bool looksUp;
    friend void PrintTo(const EnvironmentCase& row, std::ostream* os) { *os << row.label; }
};

class AppIconEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(AppIconEnvironmentTest, AnyValueOfTheSwitchTurnsLookupsOff) {
    const auto& variables = GetParam().variables;
    // Keeps "not set" apart from "set to nothing": the first gives no value, the second an empty
    // string. The switch depends on that difference.
    auto environment = [&](const char* name) -> std::optional<std::string> {
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(AppIconProvider::looksUpInstalledApps(environment), GetParam().looksUp);
}

// The first case sets a name that lacks the final S, so a near match must not count and lookups
// stay on. An empty value and "0" both turn them off: being set is what matters, not the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppIconEnvironmentTest,
    ::testing::Values(EnvironmentCase{"Unset", {{"FERROW_NO_APP_ICON", "1"}}, true},
                      EnvironmentCase{"Empty", {{"FERROW_NO_APP_ICONS", ""}}, false},
                      EnvironmentCase{"Zero", {{"FERROW_NO_APP_ICONS", "0"}}, false}),
    [](const auto& info) { return info.param.label; });

// An icon of a single colour and a single size. Any pixel inside it identifies the source it came
// from, without comparing whole pictures.
QIcon solid(QColor color, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A provider over a table of icons that counts its lookups.
struct CountingProvider {
    // The lookup captures this, so the object must stay where it was built; a copy or a move would
    // leave the provider counting in the old one. Passing false switches lookups off while the
    // callback stays in place.
    explicit CountingProvider(bool looksUp = true)
        : provider(
              [this](const std::string& id) -> std::optional<QIcon> {
                  // Counted before the answer is chosen, so misses count as well as hits.
                  ++lookups[id];
                  if (id == "com.example.red")
                      return solid(Qt::red, 16);
                  return std::nullopt;
              },
              looksUp) {}
    // Declared ahead of the provider, so the map exists before anything can call the lookup and is
    // destroyed after it.
    std::map<std::string, int> lookups;
    AppIconProvider provider;
};

TEST(AppIconProviderTest, LooksEachAppUpOnceMissesIncluded) {
    CountingProvider counting;
    // The address is compared with that of the second request, so the provider must hand out the
    // icon it keeps and not make another.
    const QIcon* first = counting.provider.icon("com.example.red");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(counting.provider.icon("com.example.red"), first);
    EXPECT_EQ(counting.provider.icon("com.example.gone"), nullptr);
    EXPECT_EQ(counting.provider.icon("com.example.gone"), nullptr);
    // The whole map is compared: one lookup for each app, although each was asked for twice, and
    // none for any other.
    EXPECT_EQ(counting.lookups,
              (std::map<std::string, int>{{"com.example.gone", 1}, {"com.example.red", 1}}));
}

// Uses the app that would have an icon, so null can only come from the switch. The empty map shows
// that the callback was not called even once.
TEST(AppIconProviderTest, SwitchedOffItNeverLooks) {
    CountingProvider counting(false);
    EXPECT_EQ(counting.provider.icon("com.example.red"), nullptr);
    EXPECT_EQ(counting.provider.icon("com.example.red"), nullptr);
    EXPECT_TRUE(counting.lookups.empty());
}

// Fills a square of side times side pixels, the count the provider needs. Values are written as
// alpha, red, green, blue, so 0xFF00FF00 is opaque green.
platform::cg::CGImage picture(int side, std::uint32_t pixel) {
    return {side, side, std::vector<std::uint32_t>(static_cast<std::size_t>(side * side), pixel)};
}

struct OrderCase {
    std::string label;
    bool desktopIcon; // red
    // What the callback for window icons answers; no value means that the app's windows carry
    // none.
    std::optional<platform::cg::CGImage> windowIcon;
    // No value means that the provider returns null, which is the caller's sign to draw the letter
    // tile.
    std::optional<QRgb> expected;
    friend void PrintTo(const OrderCase& row, std::ostream* os) { *os << row.label; }
};

class AppIconOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(AppIconOrderTest, DesktopFileThenTheWindowsIconThenNone) {
    const auto& row = GetParam();
    AppIconProvider provider(
        [&](const std::string&) -> std::optional<QIcon> {
            return row.desktopIcon ? std::optional(solid(Qt::red, 16)) : std::nullopt;
        },
        true);
    // Records the app and the side of each request, so the test can tell a source that was asked
    // and had nothing from one that was not asked.
    std::vector<std::pair<std::string, int>> asked;
    provider.setWindowIcons([&](const std::string& id, int side) {
        asked.emplace_back(id, side);
        return row.windowIcon;
    });
    const QIcon* icon = provider.icon("org.example.app");
    // A fatal check, since the pixel below can be compared only when an icon and an expected
    // colour are both there.
    ASSERT_EQ(icon != nullptr, row.expected.has_value());
    if (icon) {
        const QImage image = icon->pixmap(QSize(16, 16)).toImage();
        EXPECT_EQ(image.pixel(8, 8), *row.expected);
    }
    using Asked = std::vector<std::pair<std::string, int>>;
    // A desktop icon ends the search, so the windows must not be asked at all. Otherwise they are
    // asked once, with the provider's fixed side.
    const Asked expected =
        row.desktopIcon ? Asked{} : Asked{{"org.example.app", AppIconProvider::windowIconSide}};
    EXPECT_EQ(asked, expected);
}

// The first case offers a green window icon beside the red desktop one, so the colour shows which
// wins. A picture of 16 by 16 needs 256 pixels; the one with 10 must be refused before anything
// reads past its end. An empty size is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppIconOrderTest,
    ::testing::Values(
        OrderCase{"DesktopIconWins", true, picture(16, 0xFF00FF00), qRgb(255, 0, 0)},
        OrderCase{"WindowIconWithoutDesktopIcon", false, picture(16, 0xFF00FF00), qRgb(0, 255, 0)},
        OrderCase{"NeitherIsTheLetterTile", false, std::nullopt, std::nullopt},
        OrderCase{"PixelsShortOfTheSizeAreNone", false,
                  platform::cg::CGImage{16, 16, std::vector<std::uint32_t>(10, 0xFF00FF00)},
                  std::nullopt},
        OrderCase{"NoSizeIsNone", false, platform::cg::CGImage{}, std::nullopt}),
    [](const auto& info) { return info.param.label; });

// An app may not run yet, or may set its icon after its window shows.
TEST(AppIconOrderTest, WindowsWithoutAnIconAreAskedAgainAfterAWhile) {
    // The provider reads this variable through the callback, so the test moves time by adding to
    // it and never sleeps.
    auto now = std::chrono::steady_clock::time_point{};
    int desktopLookups = 0;
    AppIconProvider provider(
        [&](const std::string&) -> std::optional<QIcon> {
            ++desktopLookups;
            return std::nullopt;
        },
        true, [&] { return now; });
    // Captured by reference, so giving it a picture later acts like an app that sets its icon
    // after the first request.
    std::optional<platform::cg::CGImage> carried;
    int windowLookups = 0;
    provider.setWindowIcons([&](const std::string&, int) {
        ++windowLookups;
        return carried;
    });
    EXPECT_EQ(provider.icon("org.example.late"), nullptr);
    carried = picture(8, 0xFF0000FF);
    // One second short of the wait. The picture is already there, but the earlier miss still
    // answers and the windows are not asked again.
    now += AppIconProvider::windowIconRetry - std::chrono::seconds(1);
    EXPECT_EQ(provider.icon("org.example.late"), nullptr);
    EXPECT_EQ(windowLookups, 1);
    // Reaches the wait exactly, so the limit itself must already count as time to ask again.
    now += std::chrono::seconds(1);
    const QIcon* icon = provider.icon("org.example.late");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap(QSize(8, 8)).toImage().pixel(4, 4), qRgb(0, 0, 255));
    // Found, it is kept.
    now += AppIconProvider::windowIconRetry;
    EXPECT_EQ(provider.icon("org.example.late"), icon);
    // One request at the start and one when the wait was over. Nothing more follows, although
    // another full wait has passed, because an icon that was found is kept.
    EXPECT_EQ(windowLookups, 2);
    // The retry goes to the windows alone. The miss from the desktop files is kept for good, since
    // that lookup has to search the disk.
    EXPECT_EQ(desktopLookups, 1);
}

// The picture's colour in the middle of the icon, or nothing for no icon.
std::optional<QRgb> middleOf(const std::optional<QIcon>& icon) {
    if (!icon)
        return std::nullopt;
    // The middle is worked out from the picture received, not from the 32 asked for, since QIcon
    // does not enlarge: an icon of 16 pixels comes back as 16 by 16 and is read at 8, 8.
    const QImage image = icon->pixmap(QSize(32, 32)).toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Opens the pipe for writing once `patience` has passed, unless destroyed first.
class PipeGuard {
public:
    // An empty path starts no thread, so a test can hold a guard whether or not its case uses a
    // pipe. Otherwise a thread waits for either the destructor or the end of the patience. Three
    // seconds is far more than a lookup needs, so a lookup that does not block finishes first.
    explicit PipeGuard(fsys::path pipe, std::chrono::seconds patience = std::chrono::seconds(3)) {
        if (pipe.empty())
            return;
        thread_ = std::thread([this, pipe = std::move(pipe), patience] {
            std::unique_lock lock(mutex_);
            // True when the destructor has set the flag, even if that happened before the wait
            // began, since the condition is checked first. False only when the time ran out.
            if (done_.wait_for(lock, patience, [this] { return finished_; }))
                return;
            released_ = true;
            // Opening a pipe for writing normally waits for a reader. With O_NONBLOCK it fails at
            // once if there is none, so the guard itself cannot hang. A reader stuck in open is
            // let go, and closing straight away gives it the end of the file.
            if (const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
        });
    }
    // The flag is set under the lock so that the thread cannot miss it between checking the
    // condition and going to sleep. The join keeps the mutex and the flags alive until the thread
    // is done with them, and a guard that finishes early does not wait out its patience.
    ~PipeGuard() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    // Takes the lock because the thread writes the flag. Once true it stays true, so it can be
    // read after the lookup has returned.
    bool released() {
        std::lock_guard lock(mutex_);
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool released_ = false;
    std::thread thread_;
};

// What stands at the icon's path in a case. Apart from the two plain pictures and the missing
// file, each kind tests one reason to turn a file down: its content, its type, its length or its
// dimensions.
enum class IconFile { none, png, text, empty, fifo, directory, huge, oversized, svg };

struct DesktopIconCase {
    std::string label;
    std::string iconLine; // "$DIR" stands for the test's folder
    IconFile file;        // written to $DIR/icon.png
    std::optional<QRgb> expected;
    friend void PrintTo(const DesktopIconCase& row, std::ostream* os) { *os << row.label; }
};

class AppIconDesktopTest : public ::testing::TestWithParam<DesktopIconCase> {
protected:
    // The old theme name is saved before anything is changed. Qt keeps one name for the whole
    // process, so without TearDown the later tests would look in a theme whose folder has been
    // deleted.
    void SetUp() override {
        themeName_ = QIcon::themeName();
        // A theme of one icon, "ferrow-test-app", in blue.
        const fsys::path theme = directory / "icons" / "ferrowtest";
        fsys::create_directories(theme / "32x32" / "apps");
        // The stream is a temporary, so the file is complete and closed at the end of the
        // statement, before any lookup reads it.
        std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=Test\nDirectories=32x32/apps\n"
                                                "\n[32x32/apps]\nSize=32\nType=Fixed\n";
        solid(Qt::blue, 32)
            .pixmap(32, 32)
            .save(QString::fromStdString(
                (theme / "32x32" / "apps" / "ferrow-test-app.png").string()));
        QIcon::setThemeName(QStringLiteral("ferrowtest"));
    }
    void TearDown() override { QIcon::setThemeName(themeName_); }

    testing::TemporaryDirectory directory;

private:
    QString themeName_;
};

TEST_P(AppIconDesktopTest, FindsTheEntrysPictureElseNothing) {
    const auto& row = GetParam();
    const fsys::path applications = directory / "applications";
    fsys::create_directories(applications);
    const fsys::path picture = directory / "icon.png";
    // Each kind is written under the same .png name, so the lookup has to judge by what it finds
    // there and not by the name.
    switch (row.file) {
    case IconFile::none:
        break;
    case IconFile::png:
        solid(Qt::red, 16).pixmap(16, 16).save(QString::fromStdString(picture.string()));
        break;
    case IconFile::text:
        std::ofstream(picture) << "not a picture\n";
        break;
    case IconFile::empty:
        // The braces matter: with parentheses this would declare a stream called picture and leave
        // no file behind.
        std::ofstream{picture};
        break;
    case IconFile::fifo:
        ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
        break;
    case IconFile::directory:
        fsys::create_directories(picture);
        break;
    case IconFile::huge:
        // A real picture, in a file far larger than any icon.
        solid(Qt::red, 16).pixmap(16, 16).save(QString::fromStdString(picture.string()));
        // Enlarging the file adds zeros after the end of the picture, which a PNG reader ignores.
        // The picture could still be read, so only the length, one byte over the limit, can turn
        // it down.
        fsys::resize_file(picture, DesktopFileBundles::largestIconFile + 1);
        break;
    case IconFile::oversized: {
        // The opposite of the case above: a single colour packs into a small file, but the picture
        // is 2049 pixels wide and must be refused for its dimensions.
        QImage huge(2049, 16, QImage::Format_RGB32);
        huge.fill(Qt::red);
        huge.save(QString::fromStdString(picture.string()), "PNG");
        break;
    }
    case IconFile::svg:
        // Blue where the other picture file is red, and an SVG in spite of its .png name, so the
        // format has to be told from the content.
        std::ofstream(picture) << "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                                  "<rect width='16' height='16' fill='#0000ff'/></svg>\n";
        break;
    }
    // A pipe with no writer stops whoever opens it for reading; should the lookup open it, the
    // guard writes once after a while so that the test ends and fails instead of hanging.
    PipeGuard guard(row.file == IconFile::fifo ? picture : fsys::path());
    // The folder is known only at run time, so the table writes $DIR and it is filled in here. A
    // line without it, such as a theme name, is left alone.
    std::string line = row.iconLine;
    if (auto at = line.find("$DIR"); at != std::string::npos)
        line.replace(at, 4, directory.path().string());
    // The file's name without its ending gives the id "app" that the lookup asks for. The icon
    // line is the only part that changes from case to case.
    std::ofstream(applications / "app.desktop") << "[Desktop Entry]\nType=Application\nName=App\n"
                                                << line << "\n";

    // Both searches are limited to folders of the test's own, so an app or icon installed on the
    // machine cannot answer in their place.
    const DesktopFileBundles bundles({applications}, "");
    const IconThemes themes({directory / "icons"});
    EXPECT_EQ(middleOf(AppIconProvider::desktopIcon(bundles, themes, "app")), row.expected);
    EXPECT_FALSE(guard.released()) << "the lookup waited on the pipe";
}

// The red picture and the blue theme icon tell the two ways of naming an icon apart. "NoIconKey"
// writes a good picture that nothing refers to, so it must not be found by chance. "RelativePath"
// names a file that does exist below the test's folder; it is neither an absolute path nor a plain
// icon name, so it gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppIconDesktopTest,
    ::testing::Values(
        DesktopIconCase{"PictureFile", "Icon=$DIR/icon.png", IconFile::png, qRgb(255, 0, 0)},
        DesktopIconCase{"ThemeName", "Icon=ferrow-test-app", IconFile::none, qRgb(0, 0, 255)},
        DesktopIconCase{"MissingFile", "Icon=$DIR/icon.png", IconFile::none, std::nullopt},
        DesktopIconCase{"FileIsNoPicture", "Icon=$DIR/icon.png", IconFile::text, std::nullopt},
        DesktopIconCase{"EmptyFile", "Icon=$DIR/icon.png", IconFile::empty, std::nullopt},
        DesktopIconCase{"UnknownName", "Icon=ferrow-no-such-icon-anywhere", IconFile::none,
                        std::nullopt},
        DesktopIconCase{"RelativePath", "Icon=icons/ferrowtest/index.theme", IconFile::none,
                        std::nullopt},
        DesktopIconCase{"NoIconKey", "Comment=none", IconFile::png, std::nullopt},
        DesktopIconCase{"PipeIsNeverOpened", "Icon=$DIR/icon.png", IconFile::fifo, std::nullopt},
        DesktopIconCase{"Folder", "Icon=$DIR/icon.png", IconFile::directory, std::nullopt},
        DesktopIconCase{"HugeFile", "Icon=$DIR/icon.png", IconFile::huge, std::nullopt},
        DesktopIconCase{"HugePicture", "Icon=$DIR/icon.png", IconFile::oversized, std::nullopt},
        DesktopIconCase{"ScalablePicture", "Icon=$DIR/icon.png", IconFile::svg, qRgb(0, 0, 255)}),
    [](const auto& info) { return info.param.label; });

TEST(AppIconDesktopTest, UnknownAppHasNoIcon) {
    // The applications folder is never created, so this covers a data folder that does not exist
    // as well as an unknown id.
    testing::TemporaryDirectory directory;
    const DesktopFileBundles bundles({directory / "applications"}, "");
    EXPECT_FALSE(AppIconProvider::desktopIcon(bundles, IconThemes({}), "com.example.nowhere"));
}

struct ThemeCase {
    std::string label;
    std::string theme; // Qt's current theme name
    std::string icon;
    std::optional<QRgb> expected;
    friend void PrintTo(const ThemeCase& row, std::ostream* os) { *os << row.label; }
};

// Two base folders and a pixmaps folder. "ferrowtest" (16 and 48 pixels, a scalable directory
// found in the second base folder) inherits from "ferrowparent"; hicolor holds "fallback"; the
// damaged themes each have a 32x32/apps folder holding a black "wrong" that must not be taken.
class AppIconThemeTest : public ::testing::TestWithParam<ThemeCase> {
protected:
    // Gives the candidates for one name different colours, so that the colour found tells which
    // file was taken. Damaged themes hold a black picture, a colour that no case expects.
    void SetUp() override {
        themeName_ = QIcon::themeName();
        const fsys::path home = directory / "home" / "icons";
        const fsys::path system = directory / "system" / "icons";
        const fsys::path pixmaps = directory / "pixmaps";
        // Only this base folder has the theme's index, yet it lists the scalable directory whose
        // file lies in the other one. The lookup must therefore join the folders of one theme
        // across the bases.
        index(home / "ferrowtest",
              "[Icon Theme]\nName=Test\nInherits=ferrowparent\n"
              "Directories=16x16/apps,48x48/apps,scalable/apps\n\n"
              "[16x16/apps]\nSize=16\nType=Fixed\n\n[48x48/apps]\nSize=48\n\n"
              "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        picture(home / "ferrowtest/16x16/apps/near.png", Qt::red);
        picture(home / "ferrowtest/48x48/apps/near.png", Qt::green);
        picture(home / "ferrowtest/48x48/apps/vector.png", Qt::green);
        std::ofstream(made(system / "ferrowtest/scalable/apps/vector.svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
               "<rect width='16' height='16' fill='#0000ff'/></svg>\n";
        // Each of these names has a proper red picture at 16 pixels. The 48 pixel entry is nearer
        // and is tried first, but holds a pipe, a folder or a file that is too long, so red shows
        // that the lookup passed over it and went on.
        for (const char* name : {"piped", "folder", "huge"})
            picture(home / "ferrowtest/16x16/apps" / (std::string(name) + ".png"), Qt::red);
        pipe(home / "ferrowtest/48x48/apps/piped.png");
        fsys::create_directories(home / "ferrowtest/48x48/apps/folder.png");
        // Green, so a lookup that ignored the limit on length would be seen by its colour and not
        // merely by a missing icon.
        picture(home / "ferrowtest/48x48/apps/huge.png", Qt::green);
        fsys::resize_file(home / "ferrowtest/48x48/apps/huge.png",
                          DesktopFileBundles::largestIconFile + 1);

        index(system / "ferrowparent",
              "[Icon Theme]\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\n");
        picture(system / "ferrowparent/32x32/apps/parented.png", Qt::yellow);
        // The theme that others fall back to. No test theme names it as a parent, so finding its
        // cyan icon shows that it is searched without being asked for.
        index(system / "hicolor", "[Icon Theme]\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\n");
        picture(system / "hicolor/32x32/apps/fallback.png", Qt::cyan);
        picture(pixmaps / "loose.png", Qt::magenta);
        pipe(pixmaps / "pipedloose.png");

        const std::string group = "[32x32/apps]\nSize=32\n";
        // Kept as an array so that sizeof counts the zero bytes inside it, less the one at the
        // end. Made from a plain pointer, the string would stop at the first byte, which is zero,
        // and the case would only repeat the empty index.
        constexpr char garbage[] = "\0\xff\xfe[Icon Theme\n=\n[]\n]\x01";
        // Each index is broken in one way of its own, so a failing case points to one rule. Two
        // list a directory outside the theme, by a relative and by an absolute path. "loop" and
        // "loopback" inherit from each other, and "loop" also names itself, an empty parent and a
        // path.
        const std::map<std::string, std::string> damaged{
            {"garbage", std::string(garbage, sizeof garbage - 1)},
            {"empty", ""},
            {"nomaingroup", "Directories=32x32/apps\n" + group},
            {"wordsize", "[Icon Theme]\nDirectories=32x32/apps\n[32x32/apps]\nSize=big\n"},
            {"hugesize",
             "[Icon Theme]\nDirectories=32x32/apps\n[32x32/apps]\nSize=99999999999999999999\n"},
            {"nosize", "[Icon Theme]\nDirectories=32x32/apps\n[32x32/apps]\nType=Fixed\n"},
            {"nogroup", "[Icon Theme]\nDirectories=32x32/apps,,\n"},
            {"escapes", "[Icon Theme]\nDirectories=../ferrowparent/32x32/apps\n"
                        "[../ferrowparent/32x32/apps]\nSize=32\n"},
            {"absolute",
             "[Icon Theme]\nDirectories=" + (system / "ferrowparent/32x32/apps").string() + "\n[" +
                 (system / "ferrowparent/32x32/apps").string() + "]\nSize=32\n"},
            {"loop", "[Icon Theme]\nInherits=loopback,../ferrowparent,,loop\n"},
            {"loopback", "[Icon Theme]\nInherits=loop\n"},
        };
        for (const auto& [name, text] : damaged) {
            index(home / name, text);
            picture(home / name / "32x32/apps/wrong.png", Qt::black);
        }
        // Here the index itself is the pipe, since a lookup that checks only pictures would
        // already be stuck when it reads the theme.
        pipe(home / "pipedindex/index.theme");
        picture(home / "pipedindex/32x32/apps/wrong.png", Qt::black);
        // Built last, when the files are in place. The order of the folders is the order of
        // search: the user's own, the system's, then the loose pictures.
        themes_.emplace(std::vector<fsys::path>{home, system, pixmaps});
    }
    void TearDown() override { QIcon::setThemeName(themeName_); }

    // Sets the process-wide theme name at each call, as a change of the desktop's theme would. The
    // parsed themes are shared between calls, so a second call tests what was kept from the first.
    std::optional<QIcon> lookUp(const ThemeCase& row) {
        QIcon::setThemeName(QString::fromStdString(row.theme));
        return AppIconProvider::iconNamed(QString::fromStdString(row.icon), *themes_);
    }
    bool pipesReleased() const {
        return std::any_of(guards_.begin(), guards_.end(),
                           [](const auto& guard) { return guard->released(); });
    }

private:
    // Returns the path it was given once its folder exists, so it can be used right where a file
    // is opened or saved.
    static fsys::path made(const fsys::path& file) {
        fsys::create_directories(file.parent_path());
        return file;
    }
    // Written in binary so that the damaged index keeps its exact bytes.
    static void index(const fsys::path& theme, const std::string& text) {
        std::ofstream(made(theme / "index.theme"), std::ios::binary) << text;
    }
    static void picture(const fsys::path& file, QColor color) {
        solid(color, 16).pixmap(16, 16).save(QString::fromStdString(made(file).string()), "PNG");
    }
    // Each pipe gets its guard at once, so there is never a pipe in the folders that could block
    // the test for good. The guard's time runs from here, not from the start of the lookup.
    void pipe(const fsys::path& file) {
        ASSERT_EQ(::mkfifo(made(file).c_str(), 0600), 0);
        guards_.push_back(std::make_unique<PipeGuard>(file));
    }

    testing::TemporaryDirectory directory;
    QString themeName_;
    std::optional<IconThemes> themes_;
    // Held through pointers, because a guard contains a mutex and a running thread and cannot be
    // moved when the vector grows. Declared last and so destroyed first: the threads have ended
    // before the folder with their pipes is removed.
    std::vector<std::unique_ptr<PipeGuard>> guards_;
};

TEST_P(AppIconThemeTest, FindsTheNearestRegularFileAlongTheInheritance) {
    const auto& row = GetParam();
    EXPECT_EQ(middleOf(lookUp(row)), row.expected);
    // Asked again, the parsed themes serve.
    EXPECT_EQ(middleOf(lookUp(row)), row.expected);
    // Checked after both lookups, so it covers the first reading of the theme as well as the
    // answer from memory.
    EXPECT_FALSE(pipesReleased()) << "the lookup waited on a pipe";
}

const QRgb red = qRgb(255, 0, 0);
const QRgb cyan = qRgb(0, 255, 255);

// For "near", 48 is 80 away from 128 and 16 is 112 away, so the green picture is taken. For
// "vector", the scalable range from 8 to 512 contains 128, which beats the 48 pixel file. Both
// cases with a directory outside the theme ask for "parented", which does exist there, so a path
// that was followed would show yellow. A damaged theme still falls back to hicolor, as the cyan
// results show.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppIconThemeTest,
    ::testing::Values(
        // 48 is nearer the drawn 128 pixels than 16.
        ThemeCase{"NearestSize", "ferrowtest", "near", qRgb(0, 255, 0)},
        ThemeCase{"ScalableCoversTheSize", "ferrowtest", "vector", qRgb(0, 0, 255)},
        ThemeCase{"Inherited", "ferrowtest", "parented", qRgb(255, 255, 0)},
        ThemeCase{"HicolorAfterTheChain", "ferrowtest", "fallback", cyan},
        ThemeCase{"NoThemeIsHicolor", "", "fallback", cyan},
        ThemeCase{"UnknownThemeIsHicolor", "nosuchtheme", "fallback", cyan},
        ThemeCase{"PixmapsFolder", "ferrowtest", "loose", qRgb(255, 0, 255)},
        ThemeCase{"ThemeIsNoPath", "../system/icons/ferrowparent", "parented", std::nullopt},
        ThemeCase{"IconIsNoPath", "ferrowtest", "../48x48/apps/near", std::nullopt},
        ThemeCase{"Unknown", "ferrowtest", "ferrow-no-such-icon", std::nullopt},
        // What stands in a picture's place is passed over for the next candidate.
        ThemeCase{"PipeInTheThemeIsNeverOpened", "ferrowtest", "piped", red},
        ThemeCase{"PipeInPixmapsIsNeverOpened", "ferrowtest", "pipedloose", std::nullopt},
        ThemeCase{"FolderIsSkipped", "ferrowtest", "folder", red},
        ThemeCase{"HugeFileIsSkipped", "ferrowtest", "huge", red},
        ThemeCase{"PipeAsIndexIsNeverOpened", "pipedindex", "wrong", std::nullopt},
        ThemeCase{"GarbageIndex", "garbage", "fallback", cyan},
        ThemeCase{"EmptyIndex", "empty", "wrong", std::nullopt},
        ThemeCase{"KeysOutsideTheMainGroup", "nomaingroup", "wrong", std::nullopt},
        ThemeCase{"SizeIsAWord", "wordsize", "wrong", std::nullopt},
        ThemeCase{"SizeOverflows", "hugesize", "wrong", std::nullopt},
        ThemeCase{"DirectoryWithoutSize", "nosize", "wrong", std::nullopt},
        ThemeCase{"DirectoryWithoutGroup", "nogroup", "fallback", cyan},
        ThemeCase{"DirectoryOutsideTheTheme", "escapes", "parented", std::nullopt},
        ThemeCase{"AbsoluteDirectory", "absolute", "parented", std::nullopt},
        ThemeCase{"InheritanceLoop", "loop", "fallback", cyan}),
    [](const auto& info) { return info.param.label; });

struct ViewCase {
    std::string label;
    std::string bundleID;
    bool looksUp;
    bool showsIcon;
    friend void PrintTo(const ViewCase& row, std::ostream* os) { *os << row.label; }
};

class AppIconViewTest : public ::testing::TestWithParam<ViewCase> {};

// The view takes its icon from the counting provider, so the cases cover a hit, a miss and lookups
// switched off. The tile's colour comes from the bundle identifier and not from the name "Mail",
// which is the same in each case.
TEST_P(AppIconViewTest, DrawsTheIconScaledElseTheLetterTile) {
    const auto& row = GetParam();
    CountingProvider counting(row.looksUp);
    AppIconView view(AppRef{row.bundleID, "Mail"}, 56, counting.provider);
    ASSERT_EQ(view.size(), QSize(56, 56));
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The small icon is scaled to the whole square.
    const QRgb expected = row.showsIcon ? qRgb(255, 0, 0) : LetterTile::color(row.bundleID).rgb();
    // Each point lies two pixels from the middle of an edge. An icon of 16 pixels left unscaled in
    // the middle would reach only from 20 to 35 and miss them all. For a tile they are clear of
    // the rounded corners, about 13 pixels deep, and of the letter.
    for (QPoint point : {QPoint(28, 2), QPoint(2, 28), QPoint(53, 28)})
        EXPECT_EQ(image.pixel(point), expected) << point.x() << "," << point.y();
}

// "LookupsOff" uses the same app as "Icon", so the tile it shows can be due only to the switch.
INSTANTIATE_TEST_SUITE_P(Cases, AppIconViewTest,
                         ::testing::Values(ViewCase{"Icon", "com.example.red", true, true},
                                           ViewCase{"NoIcon", "com.example.gone", true, false},
                                           ViewCase{"LookupsOff", "com.example.red", false, false}),
                         [](const auto& info) { return info.param.label; });

// Goes from an app without an icon to one with it, so a view that kept its first picture would
// still show the tile. The pixel lies near the top edge, where a small unscaled icon would not
// reach.
TEST(AppIconViewTest, ANewAppIsDrawnInPlace) {
    CountingProvider counting;
    AppIconView view(AppRef{"com.example.gone", "Gone"}, 40, counting.provider);
    view.setApp(AppRef{"com.example.red", "Red"});
    EXPECT_EQ(view.grab().toImage().pixel(20, 2), qRgb(255, 0, 0));
}

TEST(AppIconScreenshots, LetterTilesAndAppIcons) {
    // Declared before the widget that holds the icon views, and therefore destroyed after them, so
    // the provider outlives its users.
    CountingProvider counting;
    QWidget strip;
    auto* layout = new QHBoxLayout(&strip);
    // One real icon, then names that are hard for the tile: lower case, empty, an emoji,
    // right-to-left text and a letter outside the basic plane.
    const std::vector<AppRef> apps{{"com.example.red", "Red icon"},
                                   {"com.apple.Safari", "Safari"},
                                   {"com.apple.Terminal", "terminal"},
                                   {"org.example.empty", ""},
                                   {"org.example.emoji", "\U0001F600 Smile"},
                                   {"org.example.arabic", "\u0633\u0641\u0627\u0631\u064a"},
                                   {"org.example.deseret", "\U00010428ord"}};
    // The seven apps are laid out in both sizes, 14 pictures in one row. The layout's widget
    // becomes the parent of each view and deletes it.
    for (double size : {30.0, 56.0}) {
        for (const auto& app : apps)
            layout->addWidget(new AppIconView(app, size, counting.provider));
    }
    EXPECT_FALSE(ferrow::testing::saveScreenshot(strip, "AppIcons").isEmpty());

    QWidget tiles;
    auto* row = new QHBoxLayout(&tiles);
    // Each short seed serves as its own text, so the picture shows letter and colour side by side.
    // Neighbouring letters have neighbouring code points and so step through the palette: "c" to
    // "j" give eight different colours.
    for (const char* seed : {"a", "ab", "c", "d", "e", "f", "g", "h", "i", "j"})
        row->addWidget(new LetterTile(seed, seed, 44));
    EXPECT_FALSE(ferrow::testing::saveScreenshot(tiles, "LetterTiles").isEmpty());
}

} // namespace
} // namespace ferrow
