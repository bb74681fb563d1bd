// Start-up to the first painted frame: the program on ten years of data against a bare Qt
// window that paints once, all as child processes in the same run, each timed from the spawn
// to the marker it prints after its first frame; peak memory from the child's rusage. A third
// contender, the bare window drawing a line in each of the program's font lists, shows what
// loading those fonts alone costs.
// Offscreen always, and under a private Xvfb server too when Xvfb is installed.
// Run by hand: build/bench/zenplot_startup_bench
#include "core_data/repositories/ZenPlotRepositories.h"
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

// About 100,000 plan items over ten years up to a month from the day it is made, most of the
// past ones done, and a few thousand todos; made once through the repositories and kept in
// the build folder.
const fs::path& tenYears() {
    static fs::path file = [] {
        fs::path cached = fs::path(ZENPLOT_BENCH_CACHE_DIR) / "zenplot-10y-v1.db";
        if (fs::exists(cached)) return cached;
        fs::create_directories(cached.parent_path());
        std::fprintf(stderr, "making the ten-year data set once: %s\n", cached.c_str());
        fs::path making = cached.string() + ".making";
        fs::remove(making);
        {
            auto db = openZenPlotDatabase(making);
            ZenPlotRepositories repos(*db, std::string("dev-bench"));
            const std::string first = shiftIsoDate(today(), 30 - 3653);
            const std::string now = today();
            const Quadrant quadrants[] = {Quadrant::q1, Quadrant::q2, Quadrant::q3, Quadrant::q4};
            db->transaction([&] {
                for (int i = 0; i < 100000; ++i) {
                    const std::string date = shiftIsoDate(first, static_cast<std::int64_t>(i) * 3653 / 100000);
                    std::string id = repos.planItem.create(date, "计划 " + std::to_string(i), quadrants[i % 4]);
                    if (date < now && i % 5 != 0) repos.planItem.setStatus(id, PlanStatus::done);
                }
                for (int i = 0; i < 3000; ++i) {
                    std::string id = repos.todo.create("待办 " + std::to_string(i));
                    if (i % 3 != 0) repos.todo.markDone(id);
                }
            });
            db->close();
        }
        fs::rename(making, cached);
        return cached;
    }();
    return file;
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
    bool withData;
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
    tenYears();
    std::vector<Contender> all{
        {"bare", ZENPLOT_BARE_WINDOW, {}, false, {}},
        {"text", ZENPLOT_BARE_WINDOW, {"--text"}, false, {}},
        {"zenplot", ZENPLOT_EXECUTABLE, {}, true, {}},
    };
    int run = 0;
    // One untimed round first, so every timed start finds the files in the page cache.
    for (bool warmUp = true;; warmUp = false) {
        if (!warmUp && !state.KeepRunning()) break;
        for (Contender& c : all) {
            // A fresh copy for each start; the last one stays for its start-up log.
            const fs::path dir = workDir() / (std::string(c.name) + "-" + std::to_string(run++));
            fs::create_directories(dir);
            if (c.withData) fs::copy_file(tenYears(), dir / "zenplot.db");
            ChildRun r = runChild(c.program, c.args, childEnvironment(screen, dir), dir / "stderr.txt");
            if (!r.error.empty()) {
                state.SkipWithError(r.error.c_str());
                return;
            }
            if (c.withData) {
                if (!lastZenPlotDir.empty()) fs::remove_all(lastZenPlotDir);
                lastZenPlotDir = dir;
            } else {
                fs::remove_all(dir);
            }
            if (warmUp) continue;
            c.ms.push_back(r.seconds * 1000);
            c.peakMiB = std::max(c.peakMiB, r.peakMiB);
            if (c.withData) state.SetIterationTime(r.seconds);
        }
    }
    const double bare = median(all[0].ms), text = median(all[1].ms), ours = median(all[2].ms);
    for (const Contender& c : all) {
        state.counters[std::string(c.name) + "_ms"] = median(c.ms);
        state.counters[std::string(c.name) + "_MiB"] = c.peakMiB;
    }
    char line[400];
    std::snprintf(line, sizeof line,
                  "start-up to first frame (%s, medians): zenplot %.1f ms / bare window %.1f ms = %.2f (goal <= 2); "
                  "window with the program's fonts %.1f ms (zenplot / it = %.2f); peak MiB zenplot %.0f, bare %.0f, "
                  "fonts %.0f",
                  screen == Screen::xvfb ? "Xvfb" : "offscreen", ours, bare, bare > 0 ? ours / bare : 0, text,
                  text > 0 ? ours / text : 0, all[2].peakMiB, all[0].peakMiB, all[1].peakMiB);
    summaries.push_back(line);
}

void BM_StartupOffscreen(benchmark::State& state) { startups(state, Screen::offscreen); }
void BM_StartupXvfb(benchmark::State& state) { startups(state, Screen::xvfb); }

} // namespace

// The time column is the program's start; the counters hold each contender's median.
BENCHMARK(BM_StartupOffscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_StartupXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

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
