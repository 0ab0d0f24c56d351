#pragma once
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The about window: credit lines scrolling up in changing colours and a credit
// sentence that closes up letter by letter.
class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);

    // The credit sentence as stored, spaced out; and as it reads when assembled.
    static QString CreditSentence();
    static QString SpacedCreditSentence();

    QPushButton* Command1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label[4] = {};
    QTimer* Timer1 = nullptr; // colours
    QTimer* Timer10 = nullptr; // scrolling
    QTimer* Timer3 = nullptr; // credit sentence

    QStringList CreditLines; // lines 1..11 at 0..10
    int lineCounter() const { return m_counter; }
    int labelTop(int i) const { return m_top[i]; } // twips

    // One tick of each timer (tests drive them directly).
    void scrollTick();
    void colourTick();
    void sentenceTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeLabel(int i);

    int m_counter = 0;
    int m_top[4] = {};
    QString m_search;
    QString m_replacement;
};
