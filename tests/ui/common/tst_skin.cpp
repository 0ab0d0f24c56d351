#include <QFile>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "core/ProgramFolder.h"
#include "ui/common/Skin.h"
#include "support/ui/UiTestSupport.h"

class TestSkin : public QObject {
    Q_OBJECT
private slots:
    void skinNumber_data();
    void skinNumber();
    void savedSkinApplied();
    void groupTitlesStandAtTheRight_data();
    void groupTitlesStandAtTheRight();
};

void TestSkin::skinNumber_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("number");
    QTest::newRow("12 CR LF") << QByteArray("12\r\n") << 12;
    QTest::newRow("first item") << QByteArray("7,3\r\n") << 7;
    QTest::newRow("48") << QByteArray("48\r\n") << 48;
    QTest::newRow("49") << QByteArray("49\r\n") << 0;
    QTest::newRow("0") << QByteArray("0\r\n") << 0;
    QTest::newRow("path") << QByteArray("../../etc/passwd\r\n") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestSkin::skinNumber()
{
    QFETCH(QByteArray, file);
    QFETCH(int, number);
    TestFolder folder;
    QFile f(folder.file("skin/skin.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();
    QCOMPARE(Skin::parseSkinNumber(Skin::readSkinNumberText()), number);
    QWidget w;
    Skin::ApplySavedSkin(&w);
    QCOMPARE(!w.styleSheet().isEmpty(), number != 0);
}

void TestSkin::savedSkinApplied()
{
    TestFolder folder;
    QVERIFY(Skin::saveSkinNumber(12));
    QFile f(folder.file("skin/skin.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("12\r\n"));
    QWidget w;
    QCOMPARE(Skin::ApplySavedSkin(&w), QStringLiteral("12"));
    QFile skin(folder.file("skin/12.skn"));
    QVERIFY(skin.open(QIODevice::ReadOnly));
    QCOMPARE(w.styleSheet(), QString::fromUtf8(skin.readAll()));
    QVERIFY(!Skin::saveSkinNumber(49));

    // A missing skin file leaves the window as it was.
    QFile::remove(folder.file("skin/12.skn"));
    QWidget plain;
    Skin::ApplySavedSkin(&plain);
    QVERIFY(plain.styleSheet().isEmpty());
}

void TestSkin::groupTitlesStandAtTheRight_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("earlierSkin");
    for (int skin : { 1, 12, 48 }) {
        QTest::addRow("skin %d, Persian", skin) << skin << QString::fromUtf16(u"حذف کردن آزمودني") << false;
        QTest::addRow("skin %d, item number", skin) << skin << QStringLiteral("45") << false;
        QTest::addRow("skin %d, Latin", skin) << skin << QStringLiteral("SCL-90") << false;
    }
    // A program folder laid out by an earlier version keeps its skin files.
    QTest::addRow("earlier skin file, Persian") << 7 << QString::fromUtf16(u"حذف کردن آزمودني") << true;
}

// A right-to-left window starts its group titles at the right, whatever their script.
void TestSkin::groupTitlesStandAtTheRight()
{
    QFETCH(int, skin);
    QFETCH(QString, title);
    QFETCH(bool, earlierSkin);
    TestFolder folder;
    if (earlierSkin) {
        QFile old(ProgramFolder::filePath(QStringLiteral("skin/%1.skn").arg(skin)));
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("QGroupBox { margin-top: 14px; }\n"
                  "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top right; padding: 0 6px; }\n");
    }
    QWidget w;
    w.setLayoutDirection(Qt::RightToLeft);
    QVERIFY(Skin::applySkin(&w, skin));
    auto* box = new QGroupBox(title, &w);
    box->setGeometry(20, 20, 220, 150);
    w.resize(260, 190);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    QVERIFY2(label.left() > box->width() / 2,
        qPrintable(QStringLiteral("%1..%2 of %3").arg(label.left()).arg(label.right()).arg(box->width())));
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
