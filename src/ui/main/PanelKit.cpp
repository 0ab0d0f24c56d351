/*
 * Small factories that give labels, lists, buttons and boxes their shared fonts, alignment and
 * geometry, each created under the parent passed in, which then owns it.
 */
#include "ui/main/PanelKit.h"

#include "ui/common/Controls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Frm1Ui {
QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r)
{
    QLabel* l = Controls::skinLabel(parent, name, text, Fonts::nazanin(11), r);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel* nameLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r, QWidget* buddy)
{
    QLabel* l = skinLabel(parent, name, text, r);
    // These calls undo parts of the skinLabel style, so they must follow it. In a right-to-left
    // layout the trailing edge is the left one, next to the box that the label names.
    l->setWordWrap(false);
    l->setFont(Fonts::nazanin(10));
    l->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    l->setBuddy(buddy);
    return l;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, const QRect& r, const QString& tip)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    // Filling an empty combo box selects its first item; -1 takes that back, so currentText() is
    // empty until a choice is made.
    c->setCurrentIndex(-1);
    c->setEditable(false);
    c->setGeometry(r);
    c->setToolTip(tip);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    return Controls::button(parent, QLatin1String(name), caption, Fonts::nazanin(11), r);
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QRect& r)
{
    return Controls::lineEdit(parent, QLatin1String(name), r);
}

void setUpPanel(QGroupBox* panel, const char* name, const QRect& r)
{
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFont(Fonts::nazanin(11));
    panel->setGeometry(r);
    // An explicit hide() keeps the panel hidden when its parent is shown.
    panel->hide();
}

QString savedChangesNotice() { return u"تغييرات با موفقيت ذخيره شد"_s; }
}
