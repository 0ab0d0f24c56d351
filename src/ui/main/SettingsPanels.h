#pragma once
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// The one label style the main window, its panels and the introduction share.
namespace Frm1Ui {
// The main window's skinned labels: wrapped, centred, "B Nazanin" 11.
QLabel* skinLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r);
}
