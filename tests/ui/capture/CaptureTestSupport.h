#pragma once
#include <QFontMetrics>
#include <QWidget>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/ui/UiTestSupport.h"

// A registered subject: the IDE row and the empty Answer row that registration writes.
inline void RegisterSubject(const TestFolder& folder, const QString& code, const QString& first = QStringLiteral("علي"),
    const QString& last = QStringLiteral("رضايي"), bool withAnswerRow = true)
{
    folder.exec(QStringLiteral("DBAshvel.mdb"),
        QStringLiteral("INSERT INTO IDE (Code, FName, LName, Jens, Sen) VALUES (?, ?, ?, ?, ?)"),
        { code, first, last, QStringLiteral("مرد"), QStringLiteral("30") });
    if (withAnswerRow)
        folder.exec(QStringLiteral("DBAshvel.mdb"), QStringLiteral("INSERT INTO Answer (Code) VALUES (?)"), { code });
}

// A folder with one registered subject.
struct RegisteredFolder : TestFolder {
    explicit RegisteredFolder(const QString& code) { RegisterSubject(*this, code); }
};

// The text fits the control whole, measured in bold as the skins draw captions.
inline bool TextFits(const QWidget* w, const QString& text, int margin)
{
    QFont bold = w->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text) <= w->contentsRect().width() - margin;
}

// The 90 stored answers of a code, item 1 first; empty when the row is missing.
inline QStringList StoredAnswers(const TestFolder& folder, const QString& code)
{
    QStringList cols;
    for (int i = 1; i <= 90; ++i)
        cols << QStringLiteral("coalesce(\"%1\", '')").arg(i);
    const QStringList rows = folder.query(QStringLiteral("DBAshvel.mdb"),
        QStringLiteral("SELECT %1 FROM Answer WHERE Code = ?").arg(cols.join(u',')), { code });
    return rows.isEmpty() ? QStringList() : rows.first().split(u'|');
}

inline int AnswerRows(const TestFolder& folder, const QString& code)
{
    return folder
        .query(QStringLiteral("DBAshvel.mdb"), QStringLiteral("SELECT count(*) FROM Answer WHERE Code = ?"), { code })
        .value(0)
        .toInt();
}

inline QStringList NoAnswers()
{
    QStringList l;
    for (int i = 0; i < 90; ++i)
        l << QString();
    return l;
}

// Runs drive on the modal window of type T as soon as it is open.
template <class T> void WhenModal(std::function<void(T*)> drive)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        if (T* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            drive(w);
        }
    });
    timer->start();
}

// Types any text (Persian too) into a box, key by key.
inline void TypeText(QWidget* box, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into whichever box has the focus, one key at a time, as a person would.
inline void TypeIntoFocus(const QString& keys)
{
    for (QChar c : keys)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
