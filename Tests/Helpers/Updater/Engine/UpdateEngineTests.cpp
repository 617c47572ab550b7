/*
 * Runs one check per table row against a local HTTPS server and compares everything that can be
 * observed afterwards. A row's setup publishes a feed and an archive or damages one of them, and
 * the single test body then starts the engine, lets it settle and turns events and state into
 * short lines to compare with the row. A snapshot of all paths outside the staging folder, taken
 * before the adapter is made, must be the same at the end. The helpers start from an update that
 * would be accepted and change one thing, so that a row's result can be traced to that change.
 */
#include "Helpers/Updater/Engine/UpdateEngine.h"
#include "Tests/Support/UpdateEngineHarness.h"
#include "Tests/Support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace ferrow::testing {
namespace {

namespace fs = std::filesystem;
using palem::UpdaterError;
using palem::UpdaterEvent;
using palem::UpdaterState;
using Kind = TestArchiveEntry::Kind;

// Reduces an error to the word used in the table. An alternative that is not listed here reads as
// "unknown", which is also what the rows expect for an unreadable feed and for an unusable key.
std::string errorKind(const UpdaterError& error) {
    using E = UpdaterError;
    if (std::holds_alternative<E::Network>(error.value))
        return "network";
    if (std::holds_alternative<E::SignatureInvalid>(error.value))
        return "signature";
    if (std::holds_alternative<E::GatekeeperRejection>(error.value))
        return "rejected";
    if (std::holds_alternative<E::InsufficientPrivileges>(error.value))
        return "privileges";
    return "unknown";
}

// Progress events are left out: how many come depends on how the bytes arrive.
std::vector<std::string> eventLines(const std::vector<UpdaterEvent>& events,
                                    long long archiveLength) {
    using E = UpdaterEvent;
    std::vector<std::string> lines;
    for (const auto& event : events) {
        if (const auto* found = std::get_if<E::UpdateFound>(&event.value))
            lines.push_back("found " + found->version + (found->isPhased ? " phased" : ""));
        else if (const auto* started = std::get_if<E::DownloadStarted>(&event.value)) {
            // The line gives the distance from the real archive length, so the table does not
            // depend on how well the archive compresses. A feed that promises 100 bytes too many
            // gives " + 100". A missing length counts as -1 and gives a distance that no row
            // expects: for an archive of 5000 bytes, " - 5001".
            auto off = started->expectedBytes.value_or(-1) - archiveLength;
            lines.push_back("download of the archive's length" +
                            (off == 0 ? std::string()
                                      : (off > 0 ? " + " : " - ") + std::to_string(std::abs(off))));
        } else if (const auto* ready = std::get_if<E::ReadyToInstall>(&event.value))
            lines.push_back("ready " + ready->version);
        else if (const auto* onQuit = std::get_if<E::WillInstallOnQuit>(&event.value))
            lines.push_back("installs on quit " + onQuit->version);
        else if (const auto* failed = std::get_if<E::Failed>(&event.value))
            lines.push_back("failed " + errorKind(failed->error));
        else if (std::holds_alternative<E::CheckStarted>(event.value))
            lines.push_back("check started");
        else if (std::holds_alternative<E::CheckFinishedNoUpdate>(event.value))
            lines.push_back("no update");
        else if (!std::holds_alternative<E::DownloadProgress>(event.value))
            lines.push_back(palem::describe(event));
    }
    return lines;
}

// A state that is none of the four tested alternatives is reported as "downloading".
std::string stateLine(const UpdaterState& state) {
    using S = UpdaterState;
    if (std::holds_alternative<S::Idle>(state.value))
        return "idle";
    if (std::holds_alternative<S::Checking>(state.value))
        return "checking";
    if (const auto* ready = std::get_if<S::ReadyToInstall>(&state.value))
        return "ready " + ready->version;
    if (const auto* error = std::get_if<S::Error>(&state.value))
        return "error " + errorKind(error->error);
    return "downloading";
}

// Every path under the folder, the staging folder left out, with each file's bytes.
std::map<std::string, std::string> filesOutside(const fs::path& folder, const fs::path& staging) {
    // Keyed by full path, so a file that is added, removed or changed makes two snapshots differ.
    // Permissions and times are not recorded, which lets the test change the mode of the install
    // folder in between.
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == staging) {
            // Without this call the iterator would descend into the staging folder on its next
            // step, since skipping the entry alone does not stop it.
            it.disable_recursion_pending();
            continue;
        }
        // Also stands for anything that is neither a link nor a regular file, such as a pipe.
        std::string content = "folder";
        // Links are tested first because is_regular_file() follows them, and a link to a file
        // would otherwise be recorded as that file's content.
        if (it->is_symlink())
            content = "link to " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            content =
                std::string(std::istreambuf_iterator<char>(std::ifstream(it->path()).rdbuf()), {});
        files[it->path().string()] = content;
    }
    return files;
}

// Each entity from b to f refers sixteen times to the one before it. Five such levels turn the
// single reference in the title into 16 to the fifth, or 1,048,576, copies of a's text, from a
// document of less than a kilobyte. It is far below any size limit on the feed, so only the
// parser's handling of entities can stop it.
const std::string bomb = R"(<?xml version="1.0"?>
<!DOCTYPE rss [
 <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
 <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
 <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
 <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
 <!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
 <!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
]>
<rss version="2.0"><channel><title>&f;</title></channel></rss>)";

// One row of the table. The rows are filled by position and the flags at the end default to false,
// so a row names a flag only when it needs one, and a new field belongs at the end.
struct ServerCase {
    const char* what;
    // Serves what the case needs and changes the configuration or the environment.
    std::function<void(UpdateEngineHarness&)> setup;
    // The complete list of lines from eventLines(), not only its end, so an extra event fails the
    // row as well.
    std::vector<std::string> events;
    std::string state;
    // Whether a finished tree must be waiting at the end. If not, the whole staging folder has to
    // be gone.
    bool staged = false;
    // Takes write permission from the install folder before the engine starts.
    bool readOnlyInstall = false;
    // A failed start asks for no check of its own; the schedule is given the chance instead.
    bool invalidKey = false;
};

void PrintTo(const ServerCase& c, std::ostream* out) {
    *out << c.what;
}

// A background check asks nobody, so a good update runs straight through from the find to the
// install at quit.
const std::vector<std::string> installed = {"check started", "found 2.0",
                                            "download of the archive's length", "ready 2.0",
                                            "installs on quit 2.0"};
const std::vector<std::string> noUpdate = {"check started", "no update"};
// For failures before any version was judged: nothing was found, and so no download began.
std::vector<std::string> feedFails(const std::string& kind) {
    return {"check started", "failed " + kind};
}
// For failures from the download onwards. The archive's length must have been announced as the
// feed gives it, so rows that change the length write out their own list.
std::vector<std::string> downloadFails(const std::string& kind) {
    return {"check started", "found 2.0", "download of the archive's length", "failed " + kind};
}

// Has the signature of a row's setup, so the table can name it directly without a lambda.
void publishGood(UpdateEngineHarness& h) {
    h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
}

// Publishes 2.0 with a feed item changed by `change`, and the archive served as `serve` has it.
void publishChanged(UpdateEngineHarness& h, const std::function<void(TestFeedItem&)>& change,
                    std::function<void(TestResponse&)> serve = nullptr) {
    auto archive = UpdateEngineHarness::updateArchive("2.0");
    auto item = h.publish("2.0", archive);
    // Only this copy of the item is changed, and it reaches the server through the feed built on
    // the next line. The archive and the signature made by publish() stay valid unless the change
    // replaces them.
    change(item);
    h.server.serve("/ferrow.xml", {200, testFeed({item}), {}, std::nullopt});
    if (serve) {
        // Starts from the complete archive with status 200, so a row states only how its response
        // differs.
        TestResponse response{200, archive, {}, std::nullopt};
        serve(response);
        h.server.serve("/ferrow-2.0.tar.gz", response);
    }
}

void publishArchive(UpdateEngineHarness& h, const std::vector<TestArchiveEntry>& entries) {
    h.publish("2.0", makeTarGz(entries));
}

// The tree would be accepted without the extra entry, so a rejection is due to that entry alone.
std::vector<TestArchiveEntry> goodTreeWith(TestArchiveEntry extra) {
    return {{"./ferrow", "the new build", 0755}, {"./version", "2.0\n"}, std::move(extra)};
}

// Builds a chain that starts at /hop0 and takes exactly `count` redirects to reach the feed. With
// 5, /hop0 to /hop3 each lead to the next and /hop4 leads to /ferrow.xml. The table has five
// succeed and six fail, which fixes the limit from both sides.
void redirects(UpdateEngineHarness& h, int count) {
    publishGood(h);
    h.configuration.appcastURL = h.server.url("/hop0");
    for (int hop = 0; hop < count; ++hop)
        h.server.serve(
            "/hop" + std::to_string(hop),
            {302,
             "",
             {{"Location", hop + 1 == count ? h.server.url("/ferrow.xml")
                                            : h.server.url("/hop" + std::to_string(hop + 1))}},
             std::nullopt});
}

// A good feed padded to 5 MiB.
void serveHugeFeed(UpdateEngineHarness& h, bool announcesLength) {
    auto item = h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
    auto feed = testFeed({item});
    // The padding is an XML comment in front of the channel, so the feed stays well formed and
    // could be refused only for its size. The channel tag must be present, because insert() throws
    // when find() gives no position.
    feed.insert(feed.find("<channel>"), "<!--" + std::string(5 * 1024 * 1024, 'x') + "-->");
    TestResponse response{200, feed, {}, std::nullopt};
    response.announcesLength = announcesLength;
    h.server.serve("/ferrow.xml", response);
}

class UpdateEngineAgainstServer : public ::testing::TestWithParam<ServerCase> {};

TEST_P(UpdateEngineAgainstServer, ReportsStagesAndTouchesOnlyTheStagingFolder) {
    const auto& c = GetParam();
    UpdateEngineHarness h;
    // Runs before the adapter is made, because it may change the configuration and the environment
    // that the adapter is built from.
    c.setup(h);
    auto staging = h.dataFolder / palem::engine::UpdateEngine::stagingFolderName;
    // Taken after the setup, so that only what the engine does can make a difference.
    auto before = filesOutside(h.root.path(), staging);
    std::optional<WithoutFileOverride> withoutOverride;
    if (c.readOnlyInstall) {
        // The matching row expects "failed privileges" directly after the find, with no download
        // in between: the folder is tried before any archive bytes are fetched.
        fs::permissions(h.installFolder, fs::perms(0555));
        // Held in an optional so that it can begin here, last through the whole check and end at a
        // chosen point further down.
        withoutOverride.emplace();
    }

    h.makeAdapter();
    // Automatic checks are on only for the rows with an unusable key. In the others the check
    // asked for below has to be the only one, or the event list would not be predictable.
    h.adapter->setChecksAutomatically(c.invalidKey);
    h.adapter->startUpdater();
    if (c.invalidKey) {
        h.clock.advance(platform::seconds(2 * 3600));
        h.wallClock += 2 * 3600;
    } else {
        h.adapter->checkForUpdatesInBackground();
    }
    ASSERT_TRUE(h.settle());
    // The override ends first and the permissions come back after it, so the comparisons below can
    // read everything and the folder can be removed later.
    withoutOverride.reset();
    fs::permissions(h.installFolder, fs::perms(0755));

    auto lines = eventLines(h.events, h.archiveLength);
    EXPECT_EQ(lines, c.events);
    EXPECT_EQ(stateLine(h.state.current()), c.state);

    auto failures = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("failed");
    });
    // Holds for each row whatever its list says: one check must not report its failure twice.
    EXPECT_LE(failures, 1);
    EXPECT_EQ(fs::exists(h.stagedTree()), c.staged);
    if (c.staged) {
        std::ifstream executable(h.stagedTree() / "ferrow");
        // The unpacked bytes are compared too, since a tree that merely exists could be
        // incomplete.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(executable), {}), "the new build");
    } else {
        // After a failure or a check without an update the staging folder itself must be gone, not
        // just the tree inside it.
        EXPECT_FALSE(fs::exists(staging));
    }
    // The root holds both the install folder and the data folder, so this also catches entries of
    // an archive that were written outside their tree.
    EXPECT_EQ(filesOutside(h.root.path(), staging), before);

    // The download reports the progress it makes, up to the whole archive.
    std::vector<double> fractions;
    for (const auto& event : h.events)
        if (const auto* progress = std::get_if<UpdaterEvent::DownloadProgress>(&event.value))
            fractions.push_back(progress->fraction);
    // Progress may stand still but never go back. A row without a download has no fractions and
    // passes as well.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    if (c.staged) {
        // Stops the test when there are no fractions, since back() must not be called on an empty
        // vector.
        ASSERT_FALSE(fractions.empty());
        EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    }

    // One end per check that began, a success once its feed was judged.
    bool began = !lines.empty() && lines.front() == "check started";
    // With an unusable key the start itself fails. The first line is then a failure and not "check
    // started", and no end of a check may be reported.
    ASSERT_EQ(h.checkEnds.size(), began ? 1u : 0u);
    if (began) {
        // A check succeeds once a version was found or ruled out, even if the download then fails.
        // The row with a bad signature has "found 2.0" and counts as a success, while a feed that
        // is not there does not.
        bool judged = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("found") || line == "no update";
        });
        EXPECT_EQ(h.checkEnds[0].succeeded, judged);
        EXPECT_EQ(h.checkEnds[0].origin, palem::UpdateCheckOrigin::background);
    }

    // For the rows that use plain http it is not enough that the check fails: no request may have
    // gone out to that address at all.
    EXPECT_EQ(h.server.plainRequestCount(), 0);
    if (c.invalidKey) {
        EXPECT_EQ(h.server.requestCount(), 0);
    }
    for (const auto& agent : h.server.userAgents())
        EXPECT_EQ(agent, "Ferrow (PalemUpdater 1.0)");
}

// After the name and the setup, each row gives the event lines, the final state line and then,
// where needed, the flags for a staged tree, a read-only install folder and an unusable key, in
// that order.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateEngineAgainstServer,
    ::testing::Values(
        ServerCase{"a newer item", publishGood, installed, "ready 2.0", true},
        ServerCase{"the newest of several items above the running version",
                   [](UpdateEngineHarness& h) {
                       auto good = h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
                       // The copies share the archive, length and signature of the good item and
                       // differ only in version, so the choice among them can rest on nothing
                       // else.
                       auto older = good, oldest = good, downgrade = good;
                       older.version = older.displayVersion = "1.10";
                       oldest.version = oldest.displayVersion = "1.9";
                       downgrade.version = downgrade.displayVersion = "0.9";
                       // The newest item stands neither first nor last, so taking an item by its
                       // position would not pass.
                       h.server.serve(
                           "/ferrow.xml",
                           {200, testFeed({oldest, good, downgrade, older}), {}, std::nullopt});
                   },
                   installed, "ready 2.0", true},
        ServerCase{"the same version",
                   [](UpdateEngineHarness& h) {
                       h.publish("1.0", UpdateEngineHarness::updateArchive("1.0"));
                   },
                   noUpdate, "idle"},
        ServerCase{"an older version",
                   [](UpdateEngineHarness& h) {
                       h.publish("0.9", UpdateEngineHarness::updateArchive("0.9"));
                   },
                   noUpdate, "idle"},
        ServerCase{"a phased item this installation's group has reached",
                   [](UpdateEngineHarness& h) {
                       // The interval is 86,400 seconds, one day, and two of them have passed
                       // since the publication. That is enough for group 1, and the find is marked
                       // as phased.
                       h.environment.drawPhaseGroup = [] { return 1; };
                       publishChanged(h, [&](TestFeedItem& item) {
                           item.phasedRolloutInterval = "86400";
                           // Two days before the harness's wall clock.
                           item.publishedAt = "Wed, 13 Jan 2027 08:00:00 +0000";
                       });
                   },
                   {"check started", "found 2.0 phased", "download of the archive's length",
                    "ready 2.0", "installs on quit 2.0"},
                   "ready 2.0",
                   true},
        ServerCase{"a phased item this installation's group has not reached",
                   [](UpdateEngineHarness& h) {
                       // Group 3 is still waiting after the same two days, so the item counts as
                       // no update at all and nothing is reported as found.
                       h.environment.drawPhaseGroup = [] { return 3; };
                       publishChanged(h, [&](TestFeedItem& item) {
                           item.phasedRolloutInterval = "86400";
                           item.publishedAt = "Wed, 13 Jan 2027 08:00:00 +0000";
                       });
                   },
                   noUpdate, "idle"},
        ServerCase{"a bad signature",
                   [](UpdateEngineHarness& h) {
                       publishChanged(h, [&](TestFeedItem& item) {
                           // The signature is a real one made with the right key, but over other
                           // bytes. Only checking it against the downloaded archive can show that
                           // it does not belong.
                           item.signature = h.signingKey.sign("another archive");
                       });
                   },
                   downloadFails("signature"), "error signature"},
        ServerCase{"a length above the archive's",
                   [](UpdateEngineHarness& h) {
                       // The archive is intact and correctly signed, but it ends 100 bytes before
                       // the promised length. This is reported as a signature failure and not as
                       // one of the network.
                       publishChanged(h, [](TestFeedItem& item) { item.length += 100; });
                   },
                   {"check started", "found 2.0", "download of the archive's length + 100",
                    "failed signature"},
                   "error signature"},
        ServerCase{"a length below the archive's",
                   [](UpdateEngineHarness& h) {
                       // Here the archive goes on for 100 bytes after the promised length, which
                       // must not be accepted even though its signature is right.
                       publishChanged(h, [](TestFeedItem& item) { item.length -= 100; });
                   },
                   {"check started", "found 2.0", "download of the archive's length - 100",
                    "failed signature"},
                   "error signature"},
        ServerCase{"a truncated body",
                   [](UpdateEngineHarness& h) {
                       publishChanged(
                           h, [](TestFeedItem&) {},
                           [](TestResponse& response) {
                               // The server hangs up halfway through the body. During the archive
                               // this counts as a signature failure, unlike a refused connection,
                               // which is a network one.
                               response.closeAfter = response.body.size() / 2;
                           });
                   },
                   downloadFails("signature"), "error signature"},
        ServerCase{"a feed that is not there", [](UpdateEngineHarness&) {}, feedFails("network"),
                   "error network"},
        ServerCase{"an archive that is not there",
                   [](UpdateEngineHarness& h) {
                       publishGood(h);
                       // Replaces the archive that publishGood() served and leaves the feed alone,
                       // so the check gets as far as the download.
                       h.server.serve("/ferrow-2.0.tar.gz", {404, "gone", {}, std::nullopt});
                   },
                   downloadFails("network"), "error network"},
        ServerCase{"a refused connection",
                   [](UpdateEngineHarness& h) {
                       // Nothing listens on the port, so the connection fails before any TLS or
                       // HTTP takes place.
                       h.configuration.appcastURL =
                           "https://127.0.0.1:" + std::to_string(HttpsTestServer::closedPort()) +
                           "/ferrow.xml";
                   },
                   feedFails("network"), "error network"},
        ServerCase{"a server no trusted authority vouches for",
                   [](UpdateEngineHarness& h) {
                       publishGood(h);
                       // Feed and archive are good. Without the test server's authority, its
                       // certificate is the only thing left to object to.
                       h.environment.certificateAuthorities.reset();
                   },
                   feedFails("network"), "error network"},
        ServerCase{"a redirect to plain http",
                   [](UpdateEngineHarness& h) {
                       publishGood(h);
                       h.configuration.appcastURL = h.server.url("/moved");
                       // The redirect leads to the plain address of the same feed, so it would
                       // work if it were followed. The request has to stop at the change of
                       // scheme.
                       h.server.serve("/moved", {301,
                                                 "",
                                                 {{"Location", h.server.plainURL("/ferrow.xml")}},
                                                 std::nullopt});
                   },
                   feedFails("network"), "error network"},
        ServerCase{"a feed address in plain http",
                   [](UpdateEngineHarness& h) {
                       h.configuration.appcastURL = h.server.plainURL("/ferrow.xml");
                   },
                   feedFails("network"), "error network"},
        ServerCase{"five redirects", [](UpdateEngineHarness& h) { redirects(h, 5); }, installed,
                   "ready 2.0", true},
        ServerCase{"six redirects", [](UpdateEngineHarness& h) { redirects(h, 6); },
                   feedFails("network"), "error network"},
        ServerCase{
            "malformed XML",
            [](UpdateEngineHarness& h) {
                // The item is closed by the channel's end tag, which no XML parser may accept.
                h.server.serve(
                    "/ferrow.xml",
                    {200, "<rss version=\"2.0\"><channel><item></channel>", {}, std::nullopt});
            },
            feedFails("unknown"), "error unknown"},
        ServerCase{"an entity bomb",
                   [](UpdateEngineHarness& h) {
                       h.server.serve("/ferrow.xml", {200, bomb, {}, std::nullopt});
                   },
                   feedFails("unknown"), "error unknown"},
        ServerCase{"a 5 MiB feed", [](UpdateEngineHarness& h) { serveHugeFeed(h, true); },
                   feedFails("unknown"), "error unknown"},
        ServerCase{"a 5 MiB feed that announces no length",
                   [](UpdateEngineHarness& h) { serveHugeFeed(h, false); }, feedFails("unknown"),
                   "error unknown"},
        ServerCase{"an archive longer than the feed says that announces no length",
                   [](UpdateEngineHarness& h) {
                       publishChanged(
                           h, [](TestFeedItem& item) { item.length -= 100; },
                           [](TestResponse& response) { response.announcesLength = false; });
                   },
                   {"check started", "found 2.0", "download of the archive's length - 100",
                    "failed signature"},
                   "error signature"},
        ServerCase{"an archive naming ../",
                   [](UpdateEngineHarness& h) {
                       // Three steps up from a folder inside the staging folder lead out through
                       // the data folder to the root. The snapshot covers that root, so an escaped
                       // file would show there as a new path.
                       publishArchive(h, goodTreeWith({"../../../escaped", "outside"}));
                   },
                   downloadFails("rejected"), "error rejected"},
        ServerCase{"an archive naming an absolute path",
                   [](UpdateEngineHarness& h) {
                       // The absolute path lies within the test's own root, so a file written
                       // there would be caught by the snapshot and would stay inside the temporary
                       // folder.
                       publishArchive(h, goodTreeWith({(h.root / "escaped").string(), "outside"}));
                   },
                   downloadFails("rejected"), "error rejected"},
        ServerCase{"an archive with a link leading out of its tree",
                   [](UpdateEngineHarness& h) {
                       // Nothing is written through this link. Its target outside the tree is
                       // enough for the archive to be rejected.
                       publishArchive(h, goodTreeWith({"./lib", "../../..", 0777, Kind::symlink}));
                   },
                   downloadFails("rejected"), "error rejected"},
        ServerCase{"an archive writing through its own link",
                   [](UpdateEngineHarness& h) {
                       // The link points to a file of its own tree, so its target gives no cause
                       // to refuse it. The last entry uses the link as a folder on its way, and
                       // that is what must not be followed.
                       publishArchive(h, {{"./ferrow", "the new build", 0755},
                                          {"./version", "2.0\n"},
                                          {"./inside", "ferrow", 0777, Kind::symlink},
                                          {"./inside/x", "through"}});
                   },
                   downloadFails("rejected"), "error rejected"},
        ServerCase{"an archive with a pipe",
                   [](UpdateEngineHarness& h) {
                       publishArchive(h, goodTreeWith({"./pipe", "", 0644, Kind::fifo}));
                   },
                   downloadFails("rejected"), "error rejected"},
        ServerCase{
            "an archive with a hard link",
            [](UpdateEngineHarness& h) {
                // The target is a file of the same tree, and the archive is rejected all the same,
                // so hard links are not accepted even when they stay inside.
                publishArchive(h, goodTreeWith({"./again", "./ferrow", 0755, Kind::hardlink}));
            },
            downloadFails("rejected"), "error rejected"},
        ServerCase{"an archive without the executable",
                   [](UpdateEngineHarness& h) {
                       // The tree has the right version and an executable file, but not under the
                       // name of the installed program.
                       publishArchive(h, {{"./version", "2.0\n"}, {"./other", "x", 0755}});
                   },
                   downloadFails("rejected"), "error rejected"},
        ServerCase{
            "an archive whose version file is another version",
            [](UpdateEngineHarness& h) {
                // The feed says 2.0 and the signature fits the archive, so only the version file
                // inside the tree gives the mismatch away.
                publishArchive(h, {{"./ferrow", "the new build", 0755}, {"./version", "1.5\n"}});
            },
            downloadFails("rejected"), "error rejected"},
        ServerCase{"a read-only install folder",
                   publishGood,
                   {"check started", "found 2.0", "failed privileges"},
                   "error privileges",
                   false,
                   true},
        ServerCase{"a key of the wrong length",
                   [](UpdateEngineHarness& h) {
                       publishGood(h);
                       // One character less leaves a text that can no longer stand for a whole
                       // key. The engine has to notice this at the start, before any request.
                       h.configuration.publicEdDSAKey.pop_back();
                   },
                   {"failed unknown"},
                   "error unknown",
                   false,
                   false,
                   true},
        ServerCase{"a key that is not Base64",
                   [](UpdateEngineHarness& h) {
                       publishGood(h);
                       // 43 characters and one "=" make 44, the Base64 length of a 32-byte key.
                       // The length is therefore right, and only the characters are outside the
                       // alphabet.
                       h.configuration.publicEdDSAKey = std::string(43, '*') + "=";
                   },
                   {"failed unknown"},
                   "error unknown",
                   false,
                   false,
                   true}));

} // namespace
} // namespace ferrow::testing
