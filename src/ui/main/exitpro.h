#pragma once
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

// The exit confirmation: confirm ends the program (through the backup window when
// its box is ticked), cancel brings the main window back, loaded anew.
class exitpro : public QWidget {
    Q_OBJECT
public:
    explicit exitpro(QWidget* parent = nullptr);

    // How the program ends; tests put their own here.
    static std::function<void()>& endProgram();

    void confirm(); // Click of k2, and Esc through Command1
    void cancel(); // Click of C2

    QLabel* Label1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* k1 = nullptr;
    QLabel* k2 = nullptr;
    QLabel* C1 = nullptr;
    QLabel* C2 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* tmCaptionAnimate = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPlain();
};

// Opens the backup window, shown when the exit is confirmed with the backup box
// ticked. The backup window replaces this body; until it exists the program ends.
void openBackupWindow();
