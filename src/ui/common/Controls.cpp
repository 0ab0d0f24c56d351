#include "ui/common/Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Fonts.h"

using namespace Qt::StringLiterals;

namespace {
QFont font(const QString& family, qreal points, bool bold)
{
    QFont f;
    f.setFamilies(InstalledFamilies(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
}

namespace Fonts {
QFont nazanin(qreal points) { return font(u"B Nazanin"_s, points, true); }
QFont mitra(qreal points) { return font(u"B Mitra"_s, points, true); }
QFont titr(qreal points) { return font(u"B Titr"_s, points, false); }
QFont arial(qreal points) { return font(u"Arial"_s, points, true); }
QFont sansSerif(qreal points) { return font(u"MS Sans Serif"_s, points, true); }
}

namespace Controls {
QPushButton* button(
    QWidget* parent, const QString& name, const QString& caption, const QFont& font, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(font);
    if (geometry.isValid())
        b->setGeometry(geometry);
    return b;
}

QPushButton* tightButton(
    QWidget* parent, const QString& name, const QString& caption, const QFont& font, const QRect& geometry)
{
    QPushButton* b = button(parent, name, caption, font, geometry);
    b->setStyleSheet(u"QPushButton { padding: 0px 1px; }"_s);
    b->setAutoDefault(false);
    return b;
}

QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setProperty("skinLabel", true);
    l->setFont(font);
    if (geometry.isValid())
        l->setGeometry(geometry);
    return l;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (geometry.isValid())
        e->setGeometry(geometry);
    return e;
}

QLineEdit* hiddenBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->hide();
    return e;
}

QLabel* buddyLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}
}
