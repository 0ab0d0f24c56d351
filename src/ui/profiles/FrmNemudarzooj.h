#pragma once
#include <array>

#include "core/ProfileInput.h"
#include "data/SubjectStore.h"
#include "ui/profiles/ProfileWindow.h"

// The pair profile: two subjects' raw results as two lines on one chart, read from
// their IDE rows at every activation. It writes nothing.
class FrmNemudarzooj : public ProfileWindow {
    Q_OBJECT
public:
    explicit FrmNemudarzooj(const PairProfileInput& input);

    // A new pair for the window already open.
    void setInput(const PairProfileInput& input);
    const PairProfileInput& input() const { return m_input; }

    // The identity lines of subject 1 and subject 2, for the print and the Word export.
    QString identityLine1() const { return m_input.first.identityLine; }
    QString identityLine2() const { return m_input.second.identityLine; }

    ProfileOutput::Profile outputProfile() const override;

    std::array<QLabel*, 12> Lblkh {}; // subject 1
    std::array<QLabel*, 12> LblS {}; // subject 2

protected:
    void reload() override;

private:
    PairProfileInput m_input;
    SubjectStore m_subjects;
};
