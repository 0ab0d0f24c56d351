#pragma once
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

// The exit confirmation: confirm asks to end the program (through the backup window
// when its box is ticked), cancel asks for the main window back, loaded anew. The
// composition root answers the requests.
class exitpro : public QWidget {
    Q_OBJECT
public:
    explicit exitpro(QWidget* parent = nullptr);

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

signals:
    void endRequested(); // confirmed, backup box not ticked
    void backupRequested(); // confirmed with the box ticked: this window hides and stays loaded
    void mainWindowRequested(); // cancelled: this window closes

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A close by the window manager (close box, Alt+F4) is a cancel: the program is
    // never left without a window.
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPlain();
    // One picture button plain or highlighted; the one with the focus stays highlighted
    // and keeps the focus across the swap.
    void light(QLabel* plain, QLabel* lit, bool highlighted);
    bool m_answered = false; // one of the buttons (or Esc) decided
};
