#pragma once
#include <QFrame>
#include <QString>
#include <functional>

#include "core/Interpretation.h"

class QPlainTextEdit;
class QPushButton;

// The interpretation frame of the two single-subject profile windows: the text built
// by the rules, read and edited by the clinician, saved into the subject's TIDE row
// and brought back later.
class FramTaf : public QFrame {
    Q_OBJECT
public:
    struct Geometry {
        int width; // the frame stands at 855, 90 with height 8745
        QRect text; // Txttaf1 inside the frame
        int buttonTop;
        std::array<int, 4> buttonLefts; // Command3, CmdTafalt, CmdTafneu, Command1
        QColor background, textBackground, buttonColour;
    };

    // build gives the interpretation of what the window shows now (it reloads the
    // rows first); save stores a text (CR LF line breaks) and says why it failed.
    FramTaf(QWidget* window, const Geometry& geometry, std::function<QString()> build,
        std::function<bool(const QString& stored, QString* error)> save);

    // The saved text as last read from the subject's row or last saved here.
    void setSavedText(const QString& stored) { m_saved = stored; }
    QString savedText() const { return m_saved; }
    // Drops the text being edited (another subject).
    void clearText();

    void CmdTafneu_Click(); // "مشاهده تفسير جديد"
    void CmdTafalt_Click(); // "مشاهده تفسير ذخيره شده"
    void Command3_Click(); // "ذخيره تفسير"
    void Command1_Click(); // "بستن"

    QPlainTextEdit* Txttaf1 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* CmdTafalt = nullptr;
    QPushButton* CmdTafneu = nullptr;
    QPushButton* Command1 = nullptr;

private:
    std::function<QString()> m_build;
    std::function<bool(const QString&, QString*)> m_save;
    QString m_saved;
};
