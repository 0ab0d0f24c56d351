#pragma once
#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The label and control styles the main window, its panels and the introduction share.
namespace Frm1Ui {
// A skinned label: wrapped, centred, "B Nazanin" 11.
QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r);
// A label that names a box, to the box's right.
QLabel* nameLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r, QWidget* buddy);
// A list of fixed choices, none chosen.
QComboBox* list(QWidget* parent, const char* name, const QStringList& items, const QRect& r, const QString& tip);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& r);
QLineEdit* lineEdit(QWidget* parent, const char* name, const QRect& r);
// A panel of the main window: hidden until its entry opens it.
void setUpPanel(QGroupBox* panel, const char* name, const QRect& r);
// "تغييرات با موفقيت ذخيره شد"
QString savedChangesNotice();
}
