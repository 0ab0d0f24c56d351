#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include "data/RecordView.h"

// A box bound to a field of a view: it shows the current row's field ("" when
// there is none) and its edits go into the view's pending change. Works with any
// widget whose user property has a notify signal (line edits: text, check boxes:
// checked, stored as "1"/"0"; labels: text, shown only).
class Binding : public QObject {
    Q_OBJECT
public:
    static Binding* bind(QObject* box, RecordView* view, const QString& field);
    QObject* box() const { return m_box; }
    RecordView* view() const { return m_view; }
    QString field() const { return m_field; }

private slots:
    void onBoxChanged();

private:
    Binding(QObject* box, RecordView* view, const QString& field);
    void show();

    QPointer<QObject> m_box;
    QPointer<RecordView> m_view;
    QString m_field;
    QByteArray m_property;
    bool m_isBool = false;
    bool m_showing = false;
};
