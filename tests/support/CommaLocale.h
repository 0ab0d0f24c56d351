#pragma once
// A desktop that writes decimals with a comma, for the life of the object: the C
// library's locale (what a Qt program takes from the desktop) and Qt's default locale.
// ok() is false when de_DE.UTF-8 has not been generated on this machine.
#include <QLocale>
#include <QTest>
#include <clocale>
#include <string>

class CommaLocale {
public:
    CommaLocale()
    {
        const char* before = std::setlocale(LC_ALL, nullptr);
        m_before = before ? before : "C";
        m_ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, m_before.c_str());
        QLocale::setDefault(m_defaultBefore);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    // The C library really writes "2,5" now.
    bool ok() const { return m_ok && std::localeconv()->decimal_point == std::string(","); }

private:
    std::string m_before;
    QLocale m_defaultBefore;
    bool m_ok = false;
};

// For the core tests, which start no application and so keep the C locale: runs every
// case once as started, then again on a comma desktop.
template <class Test> int RunOnBothDesktops(int argc, char** argv)
{
    Test test;
    int failed = QTest::qExec(&test, argc, argv);
    CommaLocale comma;
    if (!comma.ok()) {
        qCritical("de_DE.UTF-8 is not available: generate it (ashvel.sh test does)");
        return failed + 1;
    }
    qInfo("Again under de_DE.UTF-8:");
    failed += QTest::qExec(&test, argc, argv);
    return failed;
}
