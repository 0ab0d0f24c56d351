// Start-up to the first paint: the program (its own main, with a probe forced in
// that prints the time of the first flushed paint and leaves) beside a minimal Qt
// Widgets window built in the same build with the same probe. Each iteration is one
// child process of each, taken turn about: time from its spawn to its first paint,
// its CPU time and its peak memory (maxrss). The children run on the platform this benchmark runs on
// (QT_QPA_PLATFORM, offscreen when unset); the program's folder is laid out by the
// build beside its child, on the disk the build lives on. Under Xvfb set
// QT_QPA_PLATFORM=xcb as well (xvfb-run alone leaves the children offscreen).
//
// What bounds the program's figure beyond the minimal window: the font engines of the
// sizes the main window shows (two for each bold Nazli size, one per script, as the
// face claims no Latin; each a fontconfig match over every installed font), shaping
// and drawing its Persian texts, linking Qt Sql, PrintSupport, Network, SQLite, libzip
// and libcrypto (the last three, with the libraries under them, about 3 MiB of peak
// memory), and opening and checking the database files before the window is shown.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <vector>
#include <algorithm>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
long long nowNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Run {
    bool ok = false;
    double toPaintS = 0, cpuS = 0, maxRssMiB = 0;
};

Run runChild(const char* path)
{
    Run r;
    int out[2];
    if (pipe(out) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = { const_cast<char*>(path), nullptr };
    pid_t pid = 0;
    const long long start = nowNs();
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return r;
    }
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buf, size_t(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    const long long painted = std::atoll(text.c_str());
    r.ok = painted > start && WIFEXITED(status);
    r.toPaintS = double(painted - start) / 1e9;
    r.cpuS = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.maxRssMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The program and the minimal window taken turn about (which goes first alternates),
// so a slow spell of the machine falls on both; each figure is the median of its runs
// and each ratio the median of the per-pair ratios.
void startBoth(benchmark::State& state)
{
    std::vector<double> wall[2], cpu[2], rss[2], wallRatio, cpuRatio, rssRatio;
    const char* paths[2] = { ASHVEL_START_PROGRAM, ASHVEL_START_MINIMAL };
    bool programFirst = true;
    for (auto _ : state) {
        Run runs[2];
        for (int k = 0; k < 2; ++k) {
            const int which = programFirst ? k : 1 - k;
            runs[which] = runChild(paths[which]);
            if (!runs[which].ok) {
                state.SkipWithError(which == 0 ? "the program did not paint" : "the minimal window did not paint");
                return;
            }
        }
        programFirst = !programFirst;
        state.SetIterationTime(runs[0].toPaintS);
        for (int i = 0; i < 2; ++i) {
            wall[i].push_back(runs[i].toPaintS * 1000);
            cpu[i].push_back(runs[i].cpuS * 1000);
            rss[i].push_back(runs[i].maxRssMiB);
        }
        wallRatio.push_back(runs[0].toPaintS / runs[1].toPaintS);
        cpuRatio.push_back(runs[0].cpuS / runs[1].cpuS);
        rssRatio.push_back(runs[0].maxRssMiB / runs[1].maxRssMiB);
    }
    state.counters["program_ms"] = median(wall[0]);
    state.counters["minimal_ms"] = median(wall[1]);
    state.counters["wall_x"] = median(wallRatio);
    state.counters["program_cpu_ms"] = median(cpu[0]);
    state.counters["minimal_cpu_ms"] = median(cpu[1]);
    state.counters["cpu_x"] = median(cpuRatio);
    state.counters["program_MiB"] = median(rss[0]);
    state.counters["minimal_MiB"] = median(rss[1]);
    state.counters["rss_x"] = median(rssRatio);
}
}

// Wall time to the first flushed paint, CPU time and peak memory of the program
// beside the minimal window, in pairs.
BENCHMARK(startBoth)->Name("StartProgramBesideMinimal")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(80);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
