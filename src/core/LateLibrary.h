#pragma once
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

// A system library opened the first time the program calls into it, so a library
// only a later window needs (the zip archives, the signature check) is not mapped
// and relocated before the main window paints. Each function is named once, with
// its own declaration's type; load() resolves every one of them or fails.
class LateLibrary {
public:
    explicit LateLibrary(const char* soname)
        : m_soname(soname)
    {
    }
    // A library of the program's own, tried at each of these paths in turn.
    LateLibrary(const char* name, QStringList (*locations)())
        : m_soname(name)
        , m_locations(locations)
    {
    }
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // False, with the system's reason, when the library or one of the functions
    // named with it is missing. Safe from any thread; the work is done once.
    bool load(QString* error);
    const char* soname() const { return m_soname; }

private:
    template <class F>
    friend class LateCall;
    struct Entry {
        const char* name;
        std::atomic<void*>* slot;
        Entry* next;
    };
    void add(Entry* entry) { entry->next = m_entries, m_entries = entry; }

    const char* m_soname;
    QStringList (*m_locations)() = nullptr;
    Entry* m_entries = nullptr;
    std::once_flag m_once;
    bool m_loaded = false;
    QString m_error;
};

template <class F>
class LateCall;

// One function of a late library, called as the function itself once its library
// has been loaded.
template <class R, class... A>
class LateCall<R (*)(A...)> {
public:
    using Pointer = R (*)(A...);
    // Declared at namespace scope, before anything loads the library.
    LateCall(LateLibrary& library, const char* name)
        : m_entry { name, &m_address, nullptr }
    {
        library.add(&m_entry);
    }
    LateCall(const LateCall&) = delete;
    LateCall& operator=(const LateCall&) = delete;

    R operator()(A... args) const { return get()(args...); }
    Pointer get() const { return reinterpret_cast<Pointer>(m_address.load(std::memory_order_acquire)); }

private:
    std::atomic<void*> m_address { nullptr };
    LateLibrary::Entry m_entry;
};

// Declares `name` in the current namespace as the late-bound `::name` of `library`,
// typed by the function's own declaration.
#define ASHVEL_LATE_CALL(library, name) const LateCall<decltype(&::name)> name(library, #name);
