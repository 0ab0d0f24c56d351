#pragma once
#include <QObject>

class QLineEdit;
class QWidget;

// The rule of a filtered box: only characters that would enter it are checked, each
// against the box's rule; keys that move or delete (arrows, Home, End, Delete, the
// keypad's editing keys) type no character and pass. Text that arrives by paste
// (keys, menu, middle button) or by drag and drop obeys the same rule as typed text.
// Text the program puts in the box is not filtered.
class EntryFilter : public QObject {
    Q_OBJECT
public:
    using Accepts = bool (*)(QChar);
    using Refused = void (*)(QWidget* box);
    static EntryFilter* install(QLineEdit* box, Accepts accepts, Refused refused);
    // True when every character of text passes the rule ("" passes).
    static bool takes(Accepts accepts, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EntryFilter(QLineEdit* box, Accepts accepts, Refused refused);
    // A paste or drop of text: false (and the refusal) when it may not enter.
    bool allow(const QString& text);

    QLineEdit* m_box;
    Accepts m_accepts;
    Refused m_refused;
};

// Number boxes take only the digits, Backspace and Enter; any other character beeps,
// is dropped and shows "شما بايد عدد وارد كنيد".
class NumberKeyFilter {
public:
    static void install(QLineEdit* box);
    static bool isDigit(QChar c);
    static void refuse(QWidget* box); // the beep and the notice
};
