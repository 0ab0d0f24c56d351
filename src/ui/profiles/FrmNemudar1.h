#pragma once
#include <array>

#include "ui/profiles/ProfileWindow.h"

// The raw-score profile of one scored subject: the nine dimension means and the
// three global indices on 0..4, with the item sums, the answered percentages, the
// unanswered count and the interpretation frame. It shows the subject it was opened
// for; the raw values are the scoring window's as handed over, the other rows are
// read from the results file at every activation.
class FrmNemudar1 : public SubjectProfileWindow {
    Q_OBJECT
public:
    explicit FrmNemudar1(const ProfileInput& input); // the interpretation is TIDE.Tafsir1

    std::array<QLabel*, 16> Lblkh {}; // 0..11 values, 13..15 the legend (no 12)

protected:
    void reload() override;
    QList<QWidget*> hiddenForCapture() const override;
    QString groupCaption() const override;
};
