#pragma once
#include <QObject>

class QWidget;

// Number boxes take only the digits, Backspace and Enter; any other key beeps, is
// dropped and shows "شما بايد عدد وارد كنيد". Text the program puts in the box is
// not filtered.
class NumberKeyFilter : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* box);
    // The key to keep: the same code, or 0 to drop it.
    static int filterKey(QWidget* owner, int key, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
