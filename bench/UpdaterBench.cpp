/*
 * Times three steps of an update: parsing a feed, verifying the signature of an archive on disk
 * and downloading an archive over HTTPS. Each benchmark makes its input before the timed loop,
 * ends with the engine's own error text at the first failure, and reports throughput as input size
 * times iterations. The verification also measures peak memory, which it reads and resets through
 * Linux's /proc.
 */
#include "Helpers/Updater/Engine/Appcast.h"
#include "Helpers/Updater/Engine/ArchiveSignature.h"
#include "Helpers/Updater/Engine/HttpsTransfer.h"
#include "Tests/Support/HttpsTestServer.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

using namespace palem::engine;

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

// A feed of many items, each with every field, just under the size limit.
std::string feedOf(std::size_t size) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                      "xmlns:palem=\"" +
                      std::string(appcastNamespace) + "\"><channel><title>Ferrow</title>\n";
    const std::string end = "</channel></rss>\n";
    // Adds whole items until the next one would not fit. Items are not equally long: the version
    // appears four times in each, so the step from 1.9 to 1.10 adds four bytes.
    for (int i = 0;; ++i) {
        auto version = "1." + std::to_string(i);
        std::string item =
            "<item><title>Ferrow " + version + "</title><palem:version>" + version +
            "</palem:version><palem:shortVersionString>" + version +
            "</palem:shortVersionString><palem:minimumSystemVersion>6.1"
            "</palem:minimumSystemVersion><palem:phasedRolloutInterval>86400"
            "</palem:phasedRolloutInterval><pubDate>Fri, 15 Jan 2027 08:00:00 +0000</pubDate>"
            "<description><![CDATA[<p>What changed in this version, in a few lines.</p>]]>"
            "</description><enclosure url=\"https://updates.ferrow.app/ferrow-" +
            version +
            ".tar.gz\" length=\"12345678\" type=\"application/gzip\" "
            "palem:edSignature=\"" +
            std::string(86, 'A') + "==\"/></item>\n";
        // Counts the closing tags as well, so that the finished feed, and not only its items,
        // stays within the size.
        if (xml.size() + item.size() + end.size() > size)
            break;
        xml += item;
    }
    return xml + end;
}

// Reads the line "VmHWM:   12345 kB": substr(6) drops the label, and stol skips the blanks and
// stops before the unit, giving 12345. Without such a line the result is 0.
long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Writing 5 to clear_refs sets the peak back to the memory resident now. Otherwise an earlier,
// higher peak would hide the growth to be measured.
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

static void BM_AppcastParse(benchmark::State& state) {
    const auto xml = feedOf(largestAppcastSize);
    std::string error;
    for (auto _ : state) {
        auto appcast = Appcast::parse(xml, error);
        if (!appcast) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(appcast);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
// The name states the size as text while the feed takes it from largestAppcastSize, so the two
// have to be changed together.
BENCHMARK(BM_AppcastParse)->Name("BM_AppcastParse/1MiB")->Unit(benchmark::kMillisecond);

// Verifies a signed 100 MiB archive on disk; reports how far the peak resident memory grew
// beyond the file's own mapped pages.
static void BM_ArchiveVerify(benchmark::State& state) {
    const std::size_t size = 100 * mebibyte;
    ferrow::testing::TemporaryDirectory folder;
    auto file = folder / "archive.tar.gz";
    {
        // The fixed seed gives the same archive on every run.
        std::mt19937_64 random(42);
        std::ofstream out(file, std::ios::binary);
        std::string chunk(mebibyte, '\0');
        for (std::size_t written = 0; written < size; written += chunk.size()) {
            // Fills the chunk with 8 bytes per draw, 131,072 draws for one MiB. The chunk's size
            // must stay a multiple of 8, or the last copy would write past its end.
            for (std::size_t i = 0; i < chunk.size(); i += 8) {
                auto value = random();
                std::memcpy(chunk.data() + i, &value, 8);
            }
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    ferrow::testing::TestSigningKey signer;
    std::string signature;
    {
        int fd = open(file.c_str(), O_RDONLY);
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // The mapping stays valid after its descriptor is closed.
        close(fd);
        signature = signer.sign(std::string_view(static_cast<const char*>(mapped), size));
        // Unmapped before the baseline is taken, so that the pages touched by signing do not count
        // as memory in use.
        munmap(mapped, size);
    }
    auto key = *EdDSAPublicKey::fromBase64(signer.publicKeyBase64());
    // The order matters: the peak is reset first, so that the next reading is the baseline.
    resetPeakResident();
    long before = peakResidentKiB();
    std::string error;
    for (auto _ : state) {
        if (!ArchiveSignature::verifyFile(file, signature, key, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    // The peak is not reset between iterations, so this is the highest growth over all of them, in
    // KiB. A growth of 104,448 KiB is 102 MiB, of which 2 MiB lie beyond the 100 MiB file.
    long growth = peakResidentKiB() - before;
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(growth) / 1024;
    state.counters["beyond_mapping_MiB"] =
        static_cast<double>(growth) / 1024 - static_cast<double>(size) / mebibyte;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ArchiveVerify)->Name("BM_ArchiveVerify/100MiB")->Unit(benchmark::kMillisecond);

// An archive over HTTPS from a server on this machine, written to a file as the engine does.
static void BM_LoopbackDownload(benchmark::State& state) {
    const std::size_t size = 256 * mebibyte;
    ferrow::testing::HttpsTestServer server;
    server.serve("/archive", {200, std::string(size, 'x'), {}, std::nullopt});
    ferrow::testing::TemporaryDirectory folder;
    TransferSettings settings{"Ferrow (PalemUpdater 1.0)", server.certificateFile(), std::nullopt};
    for (auto _ : state) {
        // Truncates the file, so each download writes from the start. Opening and closing are part
        // of the time.
        int fd = open((folder / "archive").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        auto result =
            HttpsTransfer::get(server.url("/archive"), settings, static_cast<std::int64_t>(size),
                               [fd](const char* bytes, std::size_t count) {
                                   // A short write counts as a failure too, since the callback
                                   // returns true only when all the bytes were written.
                                   return write(fd, bytes, count) == static_cast<ssize_t>(count);
                               });
        close(fd);
        if (result.outcome != HttpsTransfer::Outcome::completed) {
            state.SkipWithError(result.description.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
// Wall time, because the CPU time of this thread would leave out its waiting for the server.
BENCHMARK(BM_LoopbackDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
