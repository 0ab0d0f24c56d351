#pragma once
#include <QDialog>

#include "platform/net/UpdateCheck.h"

class QLabel;
class QPushButton;

// The update window: asks the update host for the newest version number. A newer
// one closes this window and asks for the download window (downloadRequested).
class FrmUpdate : public QDialog {
    Q_OBJECT
public:
    FrmUpdate(const UpdateSource& source, int timeoutMs, QWidget* parent = nullptr);
    ~FrmUpdate() override;

    bool isChecking() const { return m_check != nullptr; }

signals:
    void downloadRequested();

private:
    void check(); // Command1
    void checked(UpdateCheck::Result result);

    UpdateSource m_source;
    int m_timeoutMs;
    UpdateCheck* m_check = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* SkinLabel1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};
