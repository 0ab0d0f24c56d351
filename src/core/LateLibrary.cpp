/*
 * Opens a library once and fills the address slots that LateCall objects linked into m_entries
 * when constructed. The outcome, success or failure, is kept, so later calls repeat it without
 * trying again.
 */
#include "core/LateLibrary.h"

#include <QFile>

#include <dlfcn.h>

bool LateLibrary::load(QString* error)
{
    std::call_once(m_once, [this] {
        // RTLD_NOW: a function the library lacks is known here, not at its first call.
        void* handle = nullptr;
        if (m_locations) {
            // Leaves the library's name as the error if the list of locations is empty.
            m_error = QString::fromLatin1(m_soname);
            for (const QString& path : m_locations()) {
                handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
                if (handle)
                    break;
                m_error = QString::fromLocal8Bit(::dlerror());
            }
        } else {
            handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                m_error = QString::fromLocal8Bit(::dlerror());
        }
        if (!handle)
            return;
        for (Entry* e = m_entries; e; e = e->next) {
            void* address = ::dlsym(handle, e->name);
            if (!address) {
                m_error = QString::fromLatin1(m_soname) + QStringLiteral(": ") + QString::fromLatin1(e->name);
                ::dlclose(handle);
                // Entries before the missing one already hold addresses in the library just
                // closed, so every slot returns to null.
                for (Entry* f = m_entries; f; f = f->next)
                    f->slot->store(nullptr, std::memory_order_release);
                return;
            }
            // Pairs with the acquire load in LateCall::get().
            e->slot->store(address, std::memory_order_release);
        }
        m_loaded = true; // never closed: the functions stay valid until the program ends
    });
    if (!m_loaded && error)
        *error = m_error;
    return m_loaded;
}
