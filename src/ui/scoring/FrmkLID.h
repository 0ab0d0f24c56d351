#pragma once
#include <QWidget>
#include <array>

#include "core/ProfileInput.h"
#include "services/ScoringRun.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordView;

// The scoring window: one subject is chosen by code and scored, two for the pair
// profile. What the profile windows and the prints need leaves the window as a
// value with a request; the composition root opens the window that serves it.
class FrmkLID : public QWidget {
    Q_OBJECT
public:
    explicit FrmkLID(QWidget* parent = nullptr);
    ~FrmkLID() override;

    // The load: placement, skin, data views. False (after a message naming the file)
    // when a database file or table cannot be read.
    bool load();

    // Button handlers.
    void Command1_Click(); // "انتخاب آزمودني": the scoring run
    void Cmdzooj_Click(); // "پروفايل زوجي": the pair scoring
    void Cmdsave_Click(); // "ذخيره تغييرات"
    void prof2_Click(); // "مشاهده پروفايل "
    void prof_Click(); // "پروفايل 2"

    // The identity line of the subject the boxes show, with the given first label.
    QString buildIdentityLine(const QString& codeLabel) const;
    // The subject the boxes show, as the profile buttons hand it over.
    ProfileInput profileInput() const;

signals:
    // "مشاهده پروفايل ": the raw-score profile (FrmNemudar1) of the last scored subject.
    void rawProfileRequested(const ProfileInput& subject);
    // "پروفايل 2": the norm-referenced profile (FrmNemudar).
    void normProfileRequested(const ProfileInput& subject);
    // After each subject of the pair scoring is stored (1 or 2).
    void pairSubjectScored(int subject, const PairSubject& data);
    // After both: the pair profile (FrmNemudarzooj).
    void pairProfileRequested(const PairProfileInput& pair);
    // "پرينت کلي": the list of every subject.
    void printAllRequested();
    // The window was unloaded (never cancelled).
    void closed();

public:
    QString SkinNumber;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildIdentityPanel();
    void buildButtonRow();
    void buildResultsPanel();
    void buildHelpPanel();
    // Puts every view on the subject's rows, so the bound boxes show what is stored.
    void showSubject(const QString& code);
    // The pair scoring's steps for one subject; false when they stop.
    bool pairSubject(int subject, PairSubject* out);
    // The code prompt; false (frames hidden for an unknown code) when nothing is to be scored.
    bool askCode(const QString& title, QString* code);
    void showRawResults(const ScoringOutcome& outcome);

    ScoringRun* m_run = nullptr;

    // Data views.
    RecordView* Adodc1 = nullptr; // Theme.skn Theme: clinic name and address
    RecordView* Adodc2 = nullptr; // Answer: the 90 answer boxes
    RecordView* Adodc3 = nullptr; // IDE: lookup and the identity boxes
    RecordView* Adodc4 = nullptr; // Answer: nothing bound
    RecordView* Adodc5 = nullptr; // IDE: the result boxes
    RecordView* Adodc6 = nullptr; // IDE: every subject, for the list print
    RecordView* Adodc7 = nullptr; // TIDE: norm values and the blank count
    RecordView* Adodc9 = nullptr; // RIDE: answered percentages
    RecordView* Adodc10 = nullptr; // SUMIDE: the nine sums
    // Adodc8 (the norm table) has no view: the norm lookup reads the group's table
    // afresh at every scoring (ScoringRun).

    QGroupBox* Frame5 = nullptr; // identity panel
    QGroupBox* Frame1 = nullptr; // button row
    QGroupBox* Frame3 = nullptr; // results panel
    QFrame* Frame2 = nullptr; // help panel

    // Identity panel.
    QLineEdit* Text15 = nullptr; // Code
    QLineEdit* Text3_3 = nullptr; // FName (element 3 of Text3)
    QLineEdit* Text12 = nullptr; // LName
    QLineEdit* Text6 = nullptr; // Sen
    QLineEdit* Text10 = nullptr; // Jens (hidden; Combo2 shows it)
    QComboBox* Combo2 = nullptr;
    QLineEdit* Text11 = nullptr; // Taahol
    QLineEdit* Text7 = nullptr; // Tahsil
    QLineEdit* Text8 = nullptr; // Date
    QLineEdit* Text9 = nullptr; // Time
    QLineEdit* Text14 = nullptr; // Group (hidden)
    QLineEdit* Text13 = nullptr; // clinic name (hidden)
    QLineEdit* Text16 = nullptr; // clinic address (hidden)
    QPushButton* Cmdsave = nullptr;

    // Results panel.
    QLineEdit* SOM = nullptr;
    QLineEdit* OC = nullptr;
    QLineEdit* txtINT = nullptr;
    QLineEdit* DEP = nullptr;
    QLineEdit* ANX1 = nullptr;
    QLineEdit* HOS1 = nullptr;
    QLineEdit* PHOB1 = nullptr;
    QLineEdit* PAR1 = nullptr;
    QLineEdit* PYS = nullptr;
    QLineEdit* Txtoth = nullptr;
    QLineEdit* TextGSI = nullptr;
    QLineEdit* TextPST = nullptr;
    QLineEdit* TextPSDI = nullptr;
    std::array<QLineEdit*, 13> TxtT {}; // TIDE: 0 Other, 1..9 PYS..SOM, 10 GSI, 11 PST, 12 PSDI (hidden)
    std::array<QLineEdit*, 10> TxtR {}; // 0 TIDE.Bedoon, 1..9 RIDE (hidden)
    std::array<QLineEdit*, 10> TxtS {}; // 1..9 SUMIDE (hidden)
    std::array<QLineEdit*, 91> Txt3 {}; // 1..90 Answer (hidden)

    // Work boxes.
    QLineEdit* Text4 = nullptr; // total of the answers
    QLineEdit* Text2 = nullptr; // answered zeros
    QLineEdit* Text5 = nullptr; // code of the last successful scoring run
    QLineEdit* TextN = nullptr; // norm key of the last binned score
    QLineEdit* TextN1 = nullptr; // the score being binned
    QLineEdit* TextN2 = nullptr; // norm value of the last lookup
    QLineEdit* Txtid1 = nullptr; // identity line

    // Button row.
    QPushButton* Command1 = nullptr;
    QPushButton* prof2 = nullptr;
    QPushButton* Cmdzooj = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* prof = nullptr;
    QPushButton* Command6 = nullptr;
    QLabel* Lblaz1 = nullptr;
    QLabel* Lblaz2 = nullptr;

    // Help panel.
    QPlainTextEdit* Text21 = nullptr;
    QPushButton* Command7 = nullptr;
};
