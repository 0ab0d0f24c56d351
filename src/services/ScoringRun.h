#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/IdentityLine.h"
#include "core/NormGroup.h"
#include "core/Scoring.h"
#include "data/AnswerStore.h"
#include "data/Statements.h"
#include "data/SubjectStore.h"

// Single scoring stores everything; the pair scoring stores the raw results only.
enum class ScoringMode { Full, RawOnly };

// What the norm step did.
enum class NormStatus {
    Skipped, // raw-only scoring
    LookedUp, // the group's table was searched (a value may still be empty: no band or no row)
    NoGroup, // unknown sex or unreadable age: every norm value stored empty
    Unreadable, // the group's table could not be read: every norm value stored empty
};

struct ScoringOutcome {
    QString code; // as typed
    bool registered = false; // IDE holds a row with exactly this code
    SubjectIdentity identity; // that row as stored
    AnswerTexts answers; // the 90 stored answer texts
    RawResults raw;
    QStringList createdRows; // tables that got a row holding only the code

    NormStatus norm = NormStatus::Skipped;
    std::optional<NormTable> normGroup;
    std::array<QString, 13> normValues; // by TxtT index; 0 (TIDE.Other) is never written
    std::array<QString, 9> answeredPercent; // RIDE, by slot (PYS first)
};

// Scores subjects one after another. Rows are selected by an exact match of the code
// (the first row in stored order) and read afresh at every call. Every run is one
// transaction across DBAshvel.mdb and ThemeB.skn: the missing Answer/TIDE/RIDE/SUMIDE rows, the IDE results and (full
// scoring) the TIDE, RIDE and SUMIDE values are stored together or not at all.
// The norm tables as read once; they are installed with the program and never written.
struct NormTableCache;

class ScoringRun : public QObject {
    Q_OBJECT
public:
    explicit ScoringRun(QObject* parent = nullptr);
    ~ScoringRun() override;

    // False when the subject is not registered (out->registered false, *error the
    // not-registered text) or when nothing could be stored (*error is the reason as
    // the database gave it; the database is as it was before the call).
    bool ScoreSubject(const QString& code, ScoringOutcome* out, QString* error, ScoringMode mode = ScoringMode::Full);

private:
    // Statements are prepared once per connection and reused for every subject.
    StatementCache m_statements;
    SubjectStore m_subjects;
    AnswerStore m_answers;
    NormTableCache* m_norms = nullptr; // read with the same connection
    int m_normsGeneration = -1;
};

// One subject with a run of its own.
bool ScoreSubject(const QString& code, ScoringOutcome* out, QString* error);

// The norm values for a subject's raw results (TxtT 1..12), searched in the group's
// table; *values are all empty unless the status is LookedUp (the status and the
// group say why, for the window's notice).
NormStatus LookUpNormValues(const QString& sexText, const QString& ageText, const RawResults& raw,
    std::array<QString, 13>* values, std::optional<NormTable>* group, NormTableCache* cache = nullptr);

// Texts the scoring shows.
QString UnansweredItemsMessage(const QList<int>& items); // "" when every item is answered
QString PstZeroNotice();
QString ScoringStoredNotice();
