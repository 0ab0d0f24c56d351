#pragma once
#include <QGroupBox>

class QLineEdit;
class QPushButton;

// The main window's theme panel (Frame6): the skin number, applied to the main
// window and stored in skin/skin.txt as it changes.
class ThemePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit ThemePanel(QWidget* parent);
    // Placed, shown on top, the box showing the window's skin number.
    void open(const QString& skinNumber);

signals:
    // The number applied: the main window's SkinNumber.
    void skinNumberChanged(const QString& number);

private:
    void themeChanged();
    void stepTheme(int delta);

    QString m_number;
    QLineEdit* Txtthema = nullptr;
    QPushButton* Comdtback = nullptr;
    QPushButton* Comdtnext = nullptr;
    QPushButton* Command46 = nullptr;
};
