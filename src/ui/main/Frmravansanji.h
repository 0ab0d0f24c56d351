#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The questionnaire's introduction: three fixed texts on the program's skin.
class Frmravansanji : public QDialog {
    Q_OBJECT
public:
    explicit Frmravansanji(QWidget* parent = nullptr);

    QString SkinNumber;
    QFrame* Frame1 = nullptr;
    QLabel* SkinLabel2 = nullptr;
    QLabel* SkinLabel5 = nullptr;
    QLabel* SkinLabel4 = nullptr;
    QPushButton* Command1 = nullptr;
};
