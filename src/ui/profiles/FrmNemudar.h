#pragma once
#include <array>

#include "core/ProfileInput.h"
#include "data/ResultStore.h"
#include "data/SubjectStore.h"
#include "ui/profiles/ProfileWindow.h"

class FramTaf;

// The norm-referenced profile of one scored subject: the nine T scores and the GSI,
// PSDI and PST percentiles, the norm group as a caption, the raw results, sums,
// answered percentages, the unanswered count and the interpretation frame. Every
// row is read afresh at each activation for the subject it was opened for.
class FrmNemudar : public ProfileWindow {
    Q_OBJECT
public:
    explicit FrmNemudar(const ProfileInput& input);

    void setInput(const ProfileInput& input);
    const ProfileInput& input() const { return m_input; }

    QString identityLine() const { return m_input.identityLine; }
    QString savedInterpretation() const; // TIDE.Tafsir, CR LF line breaks

    ProfileOutput::Profile outputProfile() const override;

    void CmdTaf_Click(); // "مشاهده تفسير"

    std::array<QLabel*, 13> Lblk {}; // 1..12
    std::array<QLabel*, 12> Lblkh {}; // 0..11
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

    ProfileInput m_input;
    ResultStore m_results;
    SubjectStore m_subjects;
};
