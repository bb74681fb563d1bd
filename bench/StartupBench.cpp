// Start-up to the first painted frame: the program on an empty folder and on five years of data
// at 1x and 4x, against a bare Qt window that paints once, all as child processes in the same
// run, each timed from the spawn to the marker it prints after its first frame; peak memory
// from the child's rusage. One more contender, the bare window drawing a line in each of the
// program's font lists, shows what loading those fonts alone costs.
// Offscreen always, and under a private Xvfb server too when Xvfb is installed.
// Run by hand: build/bench/zenplot_startup_bench
// ZENPLOT_STARTUP_BASELINE=<program> starts that build of the program too, in turn with this
// one, so a change is timed against the build before it in the same run; ZENPLOT_STARTUP_PROGRAM
// puts another build (a copy that later builds leave alone) in this one's place.
#include "bench/FiveYearData.h"
#include "core_db/StartupOpen.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Dates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace zp;

namespace {

const char* const marker = "zenplot.first-frame\n";

fs::path workDir() {
    static fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("zenplot-startup-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Five years of ordinary use ending today, times the scale; made once a day through the
// shared fill and kept in the build folder.
const fs::path& fiveYears(int scale) {
    static std::map<int, fs::path> files;
    if (auto it = files.find(scale); it != files.end()) return it->second;
    const fs::path cached = fs::path(ZENPLOT_BENCH_CACHE_DIR) /
                            ("zenplot-5y-x" + std::to_string(scale) + "-" + today() + ".db");
    if (!fs::exists(cached)) {
        fs::create_directories(cached.parent_path());
        std::fprintf(stderr, "making the five-year data set at %dx once: %s\n", scale, cached.c_str());
        const fs::path making = cached.string() + ".making";
        fs::remove(making);
        {
            auto db = openZenPlotDatabase(making);
            bench::fillFiveYears(*db, scale);
            db->close();
        }
        fs::rename(making, cached);
    }
    // As the program leaves the file after its first open (with the indices an open adds), so
    // every start is timed on a file it has seen before.
    openAsAtStart(cached);
    return files[scale] = cached;
}

struct ChildRun {
    double seconds = 0;
    double peakMiB = 0;
    std::string error;
};

// Spawns the program, waits for the marker on its standard output, then for its end.
ChildRun runChild(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const fs::path& errLog) {
    ChildRun out;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {.error = "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return {.error = "cannot start " + program + ": " + std::strerror(rc)};
    }

    std::string seen;
    bool found = false;
    const auto deadline = started + std::chrono::seconds(120);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos) {
            out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            found = true;
        }
    }
    ::close(pipeFds[0]);
    if (!found) {
        ::kill(pid, SIGKILL);
        out.error = program + " printed no first-frame marker (see " + errLog.string() + ")";
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    out.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
    if (found && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        out.error = program + " did not end cleanly after its first frame (see " + errLog.string() + ")";
    return out;
}

// A private X server on a free display, for as long as the benchmark runs.
class Xvfb {
public:
    static Xvfb* instance() {
        static std::unique_ptr<Xvfb> server = [] {
            auto s = std::make_unique<Xvfb>();
            return s->display_.empty() ? nullptr : std::move(s);
        }();
        return server.get();
    }

    Xvfb() {
        const char* exe = "/usr/bin/Xvfb";
        if (::access(exe, X_OK) != 0) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{exe, "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, exe, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = 0;
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

enum class Screen { offscreen, xvfb };

std::vector<std::string> childEnvironment(Screen screen, const fs::path& dataDir) {
    std::vector<std::string> env;
    for (const char* keep : {"PATH", "HOME", "LANG", "LC_ALL", "TZ"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    const fs::path base = workDir();
    for (const char* dir : {"runtime", "config", "share", "cache"}) fs::create_directories(base / dir);
    ::chmod((base / "runtime").c_str(), 0700);
    env.push_back("XDG_RUNTIME_DIR=" + (base / "runtime").string());
    env.push_back("XDG_CONFIG_HOME=" + (base / "config").string());
    env.push_back("XDG_DATA_HOME=" + (base / "share").string());
    env.push_back("XDG_CACHE_HOME=" + (base / "cache").string());
    env.push_back("ZENPLOT_DATA_DIR=" + dataDir.string());
    env.push_back("ZENPLOT_BENCH_QUIT_AFTER_FIRST_FRAME=1");
    if (screen == Screen::xvfb) {
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("DISPLAY=" + Xvfb::instance()->display());
    } else {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return env;
}

struct Contender {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    int scale; // 0: an empty folder; -1: not the program
    std::vector<double> ms;
    double peakMiB = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<std::string> summaries;
fs::path lastZenPlotDir;

// The contenders start in turn within each iteration, so a change in the machine's load
// falls on all of them alike; the reported figures are medians.
void startups(benchmark::State& state, Screen screen) {
    if (screen == Screen::xvfb && !Xvfb::instance()) {
        state.SkipWithError("Xvfb not available");
        return;
    }
    fiveYears(1);
    fiveYears(4);
    const char* program = std::getenv("ZENPLOT_STARTUP_PROGRAM");
    const std::string zenplot = program && *program ? program : ZENPLOT_EXECUTABLE;
    std::vector<Contender> all{
        {"bare", ZENPLOT_BARE_WINDOW, {}, -1, {}},
        {"text", ZENPLOT_BARE_WINDOW, {"--text"}, -1, {}},
        {"empty", zenplot, {}, 0, {}},
        {"x1", zenplot, {}, 1, {}},
        {"x4", zenplot, {}, 4, {}},
    };
    const char* baseline = std::getenv("ZENPLOT_STARTUP_BASELINE");
    if (baseline && *baseline) {
        all.push_back({"base_empty", baseline, {}, 0, {}});
        all.push_back({"base_x1", baseline, {}, 1, {}});
        all.push_back({"base_x4", baseline, {}, 4, {}});
    }
    int run = 0;
    // One untimed round first, so every timed start finds the files in the page cache. A
    // baseline starts right beside this build at each size, first in every other round.
    int round = 0;
    for (bool warmUp = true;; warmUp = false) {
        if (!warmUp && !state.KeepRunning()) break;
        std::vector<std::size_t> order{0, 1};
        for (std::size_t i = 2; i < 5; ++i) {
            const bool pair = all.size() > 5;
            const bool baseFirst = pair && round % 2 == 1;
            if (baseFirst) order.push_back(i + 3);
            order.push_back(i);
            if (pair && !baseFirst) order.push_back(i + 3);
        }
        ++round;
        for (std::size_t at : order) {
            Contender& c = all[at];
            // A fresh copy for each start; the last one at 1x stays for its start-up log.
            const fs::path dir = workDir() / (std::string(c.name) + "-" + std::to_string(run++));
            fs::create_directories(dir);
            if (c.scale > 0) fs::copy_file(fiveYears(c.scale), dir / "zenplot.db");
            ChildRun r = runChild(c.program, c.args, childEnvironment(screen, dir), dir / "stderr.txt");
            if (!r.error.empty()) {
                state.SkipWithError(r.error.c_str());
                return;
            }
            const bool mainX1 = &c == &all[3];
            if (mainX1) {
                if (!lastZenPlotDir.empty()) fs::remove_all(lastZenPlotDir);
                lastZenPlotDir = dir;
            } else {
                fs::remove_all(dir);
            }
            if (warmUp) continue;
            c.ms.push_back(r.seconds * 1000);
            c.peakMiB = std::max(c.peakMiB, r.peakMiB);
            if (mainX1) state.SetIterationTime(r.seconds);
        }
    }
    for (const Contender& c : all) {
        state.counters[std::string(c.name) + "_ms"] = median(c.ms);
        state.counters[std::string(c.name) + "_MiB"] = c.peakMiB;
    }
    const double bare = median(all[0].ms), text = median(all[1].ms);
    const double empty = median(all[2].ms), x1 = median(all[3].ms), x4 = median(all[4].ms);
    const double bareMiB = all[0].peakMiB;
    auto per = [](double a, double b) { return b > 0 ? a / b : 0; };
    char line[900];
    std::snprintf(line, sizeof line,
                  "start-up to first frame (%s, medians; bare window %.1f ms, %.0f MiB; its fonts %.1f ms):\n"
                  "  empty %.1f ms = %.2fx bare (goal <= 2), %.0f MiB = %.2fx\n"
                  "  1x    %.1f ms = %.2fx bare (goal <= 2.5), %.0f MiB = %.2fx (goal <= 3)\n"
                  "  4x    %.1f ms = %.2fx bare, %.2fx the 1x time (goal <= 1.2), %.0f MiB = %.2fx, "
                  "+%.0f %% over 1x (goal <= 20 %%)",
                  screen == Screen::xvfb ? "Xvfb" : "offscreen", bare, bareMiB, text, empty, per(empty, bare),
                  all[2].peakMiB, per(all[2].peakMiB, bareMiB), x1, per(x1, bare), all[3].peakMiB,
                  per(all[3].peakMiB, bareMiB), x4, per(x4, bare), per(x4, x1), all[4].peakMiB,
                  per(all[4].peakMiB, bareMiB), (per(all[4].peakMiB, all[3].peakMiB) - 1) * 100);
    summaries.push_back(line);
    if (all.size() > 5) {
        const double bEmpty = median(all[5].ms), b1 = median(all[6].ms), b4 = median(all[7].ms);
        std::snprintf(line, sizeof line,
                      "  baseline: empty %.1f ms = %.2fx bare, %.0f MiB; 1x %.1f ms = %.2fx bare, %.0f MiB = %.2fx; "
                      "4x %.1f ms = %.2fx the 1x time, %.0f MiB",
                      bEmpty, per(bEmpty, bare), all[5].peakMiB, b1, per(b1, bare), all[6].peakMiB,
                      per(all[6].peakMiB, bareMiB), b4, per(b4, b1), all[7].peakMiB);
        summaries.push_back(line);
    }
}

void BM_StartupOffscreen(benchmark::State& state) { startups(state, Screen::offscreen); }
void BM_StartupXvfb(benchmark::State& state) { startups(state, Screen::xvfb); }

} // namespace

// The time column is the program's start; the counters hold each contender's median.
BENCHMARK(BM_StartupOffscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_StartupXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& line : summaries) std::printf("%s\n", line.c_str());
    // Where the program's own start-up steps went, from its start-up log of the last run.
    if (!lastZenPlotDir.empty()) {
        std::ifstream log(lastZenPlotDir / "zenplot_startup.log");
        std::printf("start-up log of the last run:\n");
        for (std::string line; std::getline(log, line);) std::printf("  %s\n", line.c_str());
    }
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    benchmark::Shutdown();
    return 0;
}
