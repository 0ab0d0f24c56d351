#pragma once
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The named fonts of the windows; InstallFontSubstitutions maps the families to
// installed free fonts.
namespace Fonts {
QFont nazanin(qreal points); // "B Nazanin", bold
QFont mitra(qreal points); // "B Mitra", bold
QFont titr(qreal points); // "B Titr", regular
QFont arial(qreal points); // Arial, bold
QFont sansSerif(qreal points); // "MS Sans Serif", bold
}

// The small controls every window builds, named by their object names.
namespace Controls {
// A geometry that is not valid leaves the control where a layout puts it.
QPushButton* button(
    QWidget* parent, const QString& name, const QString& caption, const QFont& font, const QRect& geometry = QRect());
// A button whose caption fills it (no inner padding) and that Enter never presses,
// for windows whose Enter belongs to their boxes.
QPushButton* tightButton(
    QWidget* parent, const QString& name, const QString& caption, const QFont& font, const QRect& geometry = QRect());
// A label that takes its colour from the skin.
QLabel* skinLabel(
    QWidget* parent, const QString& name, const QString& text, const QFont& font, const QRect& geometry = QRect());
QLineEdit* lineEdit(QWidget* parent, const QString& name, const QRect& geometry = QRect());
// A box that is never shown: it carries a bound field or a value between handlers.
QLineEdit* hiddenBox(QWidget* parent, const QString& name);
// A label that names a box: keyboard and screen-reader users reach the box by it.
QLabel* buddyLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy);
// A box of several lines that Tab and Shift+Tab leave, as in every desktop program:
// a tab typed into a clinical text would be stored with it.
QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name);
// Tab visits the controls in the order given, each window's reading order (right to
// left, top to bottom); Shift+Tab goes back the same way.
void setTabOrder(const QList<QWidget*>& controls);
// A frame shown over the rest of its window (a help text): while it is open, Tab stays
// among what can be seen, its own controls and those it leaves uncovered, and a focus
// it covers moves into it.
void coverWhileShown(QWidget* frame);
}
