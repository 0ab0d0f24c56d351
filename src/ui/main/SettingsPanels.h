#pragma once
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Small pieces the main window and its panels share.
namespace Frm1Ui {
inline QString fa(const char16_t* s) { return QString::fromUtf16(s); }

inline QFont nazanin(int size = 12)
{
    QFont f(QStringLiteral("B Nazanin"), size);
    f.setBold(true);
    return f;
}

// A skinned label: it takes its colour from the skin.
QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r);
}
