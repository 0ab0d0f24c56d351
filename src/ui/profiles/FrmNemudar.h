#pragma once
#include <array>

#include "data/SubjectStore.h"
#include "ui/profiles/ProfileWindow.h"

// The norm-referenced profile of one scored subject: the nine T scores and the GSI,
// PSDI and PST percentiles, the norm group as a caption, the raw results, sums,
// answered percentages, the unanswered count and the interpretation frame. Every
// row is read afresh at each activation for the subject it was opened for.
class FrmNemudar : public SubjectProfileWindow {
    Q_OBJECT
public:
    explicit FrmNemudar(const ProfileInput& input); // the interpretation is TIDE.Tafsir

    std::array<QLabel*, 13> Lblk {}; // 1..12
    std::array<QLabel*, 12> Lblkh {}; // 0..11

protected:
    void reload() override;
    QList<QWidget*> hiddenForCapture() const override;
    QString groupCaption() const override;

private:
    SubjectStore m_subjects;
};
