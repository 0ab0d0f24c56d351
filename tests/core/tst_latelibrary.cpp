#include <QTest>

#include "core/LateLibrary.h"

#include <cstddef>

using StrlenType = std::size_t (*)(const char*);
using AbsType = int (*)(int);

// Each library object is loaded once for the life of the process: one per case.
namespace {
LateLibrary present("libc.so.6");
const LateCall<StrlenType> presentStrlen(present, "strlen");
const LateCall<AbsType> presentAbs(present, "abs");

LateLibrary absent("libashvel-no-such-library.so.9");
const LateCall<StrlenType> absentStrlen(absent, "strlen");

LateLibrary lacking("libc.so.6");
const LateCall<StrlenType> lackingStrlen(lacking, "strlen");
const LateCall<StrlenType> lackingMissing(lacking, "ashvel_no_such_function");
}

class TestLateLibrary : public QObject {
    Q_OBJECT
private slots:
    void nothingIsResolvedBeforeTheFirstLoad();
    void loadedFunctionsAreCalledAsThemselves();
    void aMissingLibraryFailsWithTheSystemsReason();
    void aMissingFunctionFailsTheWholeLibrary();
};

void TestLateLibrary::nothingIsResolvedBeforeTheFirstLoad()
{
    QVERIFY(!presentStrlen.get());
    QVERIFY(!lackingStrlen.get());
}

void TestLateLibrary::loadedFunctionsAreCalledAsThemselves()
{
    QString error;
    QVERIFY(present.load(&error));
    QVERIFY(error.isEmpty());
    QCOMPARE(presentStrlen("ashvel"), std::size_t(6));
    QCOMPARE(presentAbs(-7), 7);
    // A second load does nothing and still succeeds.
    QVERIFY(present.load(nullptr));
    QCOMPARE(presentStrlen(""), std::size_t(0));
}

void TestLateLibrary::aMissingLibraryFailsWithTheSystemsReason()
{
    QString error;
    QVERIFY(!absent.load(&error));
    QVERIFY2(error.contains(u"libashvel-no-such-library.so.9"), qPrintable(error));
    QVERIFY(!absentStrlen.get());
    // The failure is kept: the next call gives the same answer without trying again.
    QString again;
    QVERIFY(!absent.load(&again));
    QCOMPARE(again, error);
}

void TestLateLibrary::aMissingFunctionFailsTheWholeLibrary()
{
    QString error;
    QVERIFY(!lacking.load(&error));
    QVERIFY2(error.contains(u"ashvel_no_such_function"), qPrintable(error));
    // No half-loaded library: the function that exists is not left callable either.
    QVERIFY(!lackingStrlen.get());
    QVERIFY(!lackingMissing.get());
}

QTEST_GUILESS_MAIN(TestLateLibrary)
#include "tst_latelibrary.moc"
