#include "data/Binding.h"
#include "core/NumberText.h"

#include <QMetaProperty>

// The box becomes the parent and deletes the binding with itself, so the caller need not keep the
// pointer.
Binding* Binding::bind(QObject* box, RecordView* view, const QString& field) { return new Binding(box, view, field); }

Binding::Binding(QObject* box, RecordView* view, const QString& field)
    : QObject(box)
    , m_box(box)
    , m_view(view)
    , m_field(field)
{
    const QMetaObject* mo = box->metaObject();
    // Check boxes: "checked"; text boxes and labels: "text"; others: the user property.
    int idx = mo->indexOfProperty("checked");
    if (idx >= 0 && mo->indexOfProperty("checkable") >= 0 && mo->indexOfProperty("tristate") >= 0) {
        m_property = "checked";
        m_isBool = true;
    } else if (mo->indexOfProperty("plainText") >= 0) {
        m_property = "plainText";
    } else if (mo->indexOfProperty("text") >= 0) {
        m_property = "text";
    } else {
        m_property = mo->userProperty().name();
    }
    const QMetaProperty prop = mo->property(mo->indexOfProperty(m_property.constData()));
    // Labels have no notify signal and only show; everything else feeds the pending change.
    if (prop.hasNotifySignal()) {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onBoxChanged()"));
        connect(box, prop.notifySignal(), this, slot);
    }
    connect(view, &RecordView::currentChanged, this, [this] {
        show();
        // A text set in a line box leaves its cursor at the end, so a text longer than
        // the box would show its end only ("سانس" for "ليسانس"): a row read shows its start.
        if (m_box && m_box->metaObject()->indexOfProperty("cursorPosition") >= 0)
            m_box->setProperty("cursorPosition", 0);
    });
    connect(view, &RecordView::valueChanged, this, [this](const QString& f) {
        if (f.compare(m_field, Qt::CaseInsensitive) == 0)
            show();
    });
    show();
}

void Binding::show()
{
    if (!m_box || !m_view)
        return;
    const QString v = m_view->hasCurrent() ? m_view->value(m_field) : QString();
    // Setting the property fires the notify signal at once, and without the flag a mere display
    // would be written back as an edit.
    m_showing = true;
    if (m_isBool)
        m_box->setProperty(m_property.constData(), NumberFromText(v) != 0);
    else if (m_box->property(m_property.constData()).toString() != v)
        m_box->setProperty(m_property.constData(), v);
    m_showing = false;
}

void Binding::onBoxChanged()
{
    if (m_showing || !m_box || !m_view || !m_view->hasCurrent())
        return;
    const QVariant p = m_box->property(m_property.constData());
    m_view->setValue(m_field, m_isBool ? (p.toBool() ? QStringLiteral("1") : QStringLiteral("0")) : p.toString());
}
