#pragma once
#include "ui/capture/AnswerWindow.h"
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordView;

// A subject's 90 answers brought in from a filled answer template (.xlsx).
class FrmFaile : public AnswerWindow {
    Q_OBJECT
public:
    explicit FrmFaile(QWidget* parent = nullptr);

    // The load handler; false (the user told why) when a view could not be opened.
    bool load();

    RecordView* Adodc5 = nullptr; // IDE: finds the subject

    QString SkinNumber;

    QLabel* SkinLabel2 = nullptr;
    QLabel* SkinLblName = nullptr;
    QLabel* LblName = nullptr; // hidden: FName
    QLabel* lblFmaily = nullptr; // hidden: LName
    QPushButton* Print_Btn = nullptr; // "انتخاب آزمودني"
    QPushButton* Send_BtnExcel = nullptr; // "انتخاب فايل اكسل"
    QPushButton* Save_Btn = nullptr; // "ذخيره"
    QPushButton* Exit_Btn = nullptr; // "خروج"
    QPushButton* Down_BtnExcel = nullptr; // "دانلود فايل خام اكسل"
    QFrame* Frame1 = nullptr; // hidden: the buffer
    QLineEdit* TxtKLID[91] = {}; // the buffer, 1..90

    QString selectedCode() const { return m_code; }

private:
    bool mayClose() override;
    void selectSubject();
    void readWorkbook();
    bool save();
    void openTemplateAddress();

    QString m_code;
    bool m_unsaved = false; // a read not yet stored
};
