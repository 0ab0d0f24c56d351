#pragma once
// The kill tests' machinery: every step that makes a change durable (a sync of a file
// or a folder, a rename, a removal), the program's own and SQLite's alike, is told as
// it has been done, and the process can be killed right after any one of them or be
// paused there. The system's calls are taken over in the test program itself, so the
// program needs no seam of its own.
//
// Include in exactly one source file of a test program: it defines fsync, fdatasync,
// rename and unlink for the whole process. Until arm() they only pass the call on;
// a Failing rule makes chosen ones fail as a disk would.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace DurableSteps {
struct State {
    bool armed = false;
    bool inStep = false;
    bool print = true;
    int killAt = 0; // 0: never killed
    int count = 0;
    std::function<void(int step, const char* what)> onStep;
    // Asked before each call, with the path it is about (a rename's new name): an errno
    // fails the call without making it.
    std::function<int(const char* what, const std::string& path)> failBefore;
};

inline State& state()
{
    static State s;
    return s;
}

// From now on each step is told on stdout ("step <n> <what>"), handed to onStep, and
// at step killAt (counting from 1) the process is killed.
inline void arm(int killAt, std::function<void(int, const char*)> onStep = {}, bool print = true)
{
    State& s = state();
    s.killAt = killAt;
    s.count = 0;
    s.onStep = std::move(onStep);
    s.print = print;
    s.armed = true;
}

inline void disarm() { state().armed = false; }

inline void done(const char* what)
{
    State& s = state();
    // What onStep does itself (a second program started meanwhile) is no step.
    if (!s.armed || s.inStep)
        return;
    ++s.count;
    if (s.print) {
        std::printf("step %d %s\n", s.count, what);
        std::fflush(stdout);
    }
    if (s.count == s.killAt)
        ::raise(SIGKILL);
    if (s.onStep) {
        s.inStep = true;
        s.onStep(s.count, what);
        s.inStep = false;
    }
}

template <typename F> F next(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

// Fails the calls failBefore names for the life of the object.
class Failing {
public:
    explicit Failing(std::function<int(const char*, const std::string&)> rule) { state().failBefore = std::move(rule); }
    ~Failing() { state().failBefore = {}; }
    Failing(const Failing&) = delete;
    Failing& operator=(const Failing&) = delete;
};

inline std::string pathOf(int fd)
{
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

inline bool failed(const char* what, const std::string& path)
{
    State& s = state();
    if (!s.failBefore || s.inStep)
        return false;
    const int e = s.failBefore(what, path);
    if (e != 0)
        errno = e;
    return e != 0;
}

// fsync and fdatasync alike: failed where a rule says so, else passed on and told once done.
inline int syncThrough(int (*real)(int), int fd)
{
    if (state().failBefore && failed("sync", pathOf(fd)))
        return -1;
    const int rc = real(fd);
    if (rc == 0)
        done("sync");
    return rc;
}
}

extern "C" int fsync(int fd)
{
    static const auto real = DurableSteps::next<int (*)(int)>("fsync");
    return DurableSteps::syncThrough(real, fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = DurableSteps::next<int (*)(int)>("fdatasync");
    return DurableSteps::syncThrough(real, fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = DurableSteps::next<int (*)(const char*, const char*)>("rename");
    if (DurableSteps::state().failBefore && DurableSteps::failed("rename", to))
        return -1;
    const int rc = real(from, to);
    if (rc == 0)
        DurableSteps::done("rename");
    return rc;
}

extern "C" int unlink(const char* path) noexcept
{
    static const auto real = DurableSteps::next<int (*)(const char*)>("unlink");
    const int rc = real(path);
    if (rc == 0)
        DurableSteps::done("remove");
    return rc;
}
