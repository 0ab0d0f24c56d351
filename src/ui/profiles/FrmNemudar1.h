#pragma once
#include <array>

#include "core/ProfileInput.h"
#include "data/ResultStore.h"
#include "ui/profiles/ProfileWindow.h"

class FramTaf;

// The raw-score profile of one scored subject: the nine dimension means and the
// three global indices on 0..4, with the item sums, the answered percentages, the
// unanswered count and the interpretation frame. It shows the subject it was opened
// for; the raw values are the scoring window's as handed over, the other rows are
// read from the results file at every activation.
class FrmNemudar1 : public ProfileWindow {
    Q_OBJECT
public:
    explicit FrmNemudar1(const ProfileInput& input);

    // A new hand-over for the window already open; another subject's unsaved
    // interpretation is dropped.
    void setInput(const ProfileInput& input);
    const ProfileInput& input() const { return m_input; }

    // What the print and the Word export take besides the picture.
    QString identityLine() const { return m_input.identityLine; }
    QString savedInterpretation() const; // TIDE.Tafsir1, CR LF line breaks

    ProfileOutput::Profile outputProfile() const override;

    void CmdTaf_Click(); // "مشاهده تفسير"

    std::array<QLabel*, 16> Lblkh {}; // 0..11 values, 13..15 the legend (no 12)
    std::array<QLabel*, 10> LblS {}; // 1..9
    std::array<QLabel*, 10> LblR {}; // 0..8 percentages, 9 the unanswered count
    QLabel* Lblname = nullptr;
    QPushButton* CmdTaf = nullptr;
    FramTaf* Taf = nullptr;

protected:
    void reload() override;
    QList<QWidget*> hiddenForCapture() const override;
    QWidget* interpretationFrame() const override;

private:
    QString buildInterpretation();
    bool saveInterpretation(const QString& stored, QString* error);
    void showResults(const SubjectResults& results);

    ProfileInput m_input;
    ResultStore m_results;
};
