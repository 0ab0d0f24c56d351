/*
 * Checks what the desktop supplies to the program: Qt's own texts in the desktop's language, and a
 * documents folder that exists. The language test installs translations for a locale, looks up two
 * standard texts and takes the translators out again. The folder tests point the program at a
 * temporary home with OtherHome and must prepare that home first, then ask for the folder.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "platform/Desktop.h"
#include "support/TestSupport.h"

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void qtSpeaksTheDesktopsLanguage_data();
    void qtSpeaksTheDesktopsLanguage();
    void missingDocumentsFolderIsMade();
    void documentsFolderOfTheDesktopSettings();
    void homeWhenDocumentsCannotBeMade();
};

void TestDesktop::qtSpeaksTheDesktopsLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel"); // the standard Cancel button's text
    QTest::addColumn<QString>("lookIn"); // the file dialog's folder box label
    QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran) << true << QString::fromUtf16(u"انصراف")
                             << QString::fromUtf16(u"جستجو در:");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << true << u"Abbrechen"_qs
                            << u"Suchen in:"_qs;
    // Nothing is installed for C, so translate() gives back the source texts. This row would show
    // a German translator left over from the row before.
    QTest::newRow("C") << QLocale::c() << false << u"Cancel"_qs << u"Look in:"_qs;
}

void TestDesktop::qtSpeaksTheDesktopsLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);
    QFETCH(QString, lookIn);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QCOMPARE(Desktop::installQtTranslations(locale), installed);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    // The program stays right to left whatever direction the translation names.
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    // The translators are children of the application and would outlive this row. findChildren()
    // returns a list of its own, so deleting them inside the loop does not disturb it.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

void TestDesktop::missingDocumentsFolderIsMade()
{
    QTemporaryDir home;
    OtherHome other(home.path());
    const QString documents = Desktop::documentsFolder();
    QCOMPARE(documents, QDir(home.path()).filePath(u"Documents"_qs));
    QVERIFY(QFileInfo(documents).isDir());
    QVERIFY(documents != QDir::currentPath());
}

void TestDesktop::documentsFolderOfTheDesktopSettings()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(u".config"_qs));
    QFile dirs(home.filePath(u".config/user-dirs.dirs"_qs));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // $HOME has to be resolved to the temporary home. Asnad is only named here, not made, so
    // documentsFolder() must also create it.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Asnad\"\n");
    dirs.close();
    OtherHome other(home.path());
    QCOMPARE(Desktop::documentsFolder(), QDir(home.path()).filePath(u"Asnad"_qs));
    QVERIFY(QFileInfo(home.filePath(u"Asnad"_qs)).isDir());
}

void TestDesktop::homeWhenDocumentsCannotBeMade()
{
    QTemporaryDir home;
    // Locked before the lookup, so that Documents cannot be created. The home object is declared
    // first and therefore destroyed last, after both helpers have ended.
    ReadOnlyPath locked(home.path());
    if (!locked.ok())
        QSKIP("this system cannot make a folder read-only");
    OtherHome other(home.path());
    QCOMPARE(Desktop::documentsFolder(), QDir::cleanPath(home.path()));
    QVERIFY(!QFileInfo::exists(home.filePath(u"Documents"_qs)));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
