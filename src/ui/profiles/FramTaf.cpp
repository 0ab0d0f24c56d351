#include "ui/profiles/FramTaf.h"

#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
void fill(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
}
}

FramTaf::FramTaf(QWidget* window, const Geometry& g, std::function<QString()> build,
    std::function<bool(const QString&, QString*)> save)
    : QFrame(window)
    , m_build(std::move(build))
    , m_save(std::move(save))
{
    setObjectName(u"FramTaf"_s);
    setGeometry(TwRect(855, 90, g.width, 8745));
    setAutoFillBackground(true);
    fill(this, QPalette::Window, g.background);

    Txttaf1 = Controls::multiLineBox(this, u"Txttaf1"_s);
    Txttaf1->setAccessibleName(u"متن تفسير"_s);
    Txttaf1->setGeometry(TwRect(g.text.x(), g.text.y(), g.text.width(), g.text.height()));
    Txttaf1->setFont(Fonts::nazanin(14.25));
    Txttaf1->setLayoutDirection(Qt::RightToLeft);
    QTextOption option = Txttaf1->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    Txttaf1->document()->setDefaultTextOption(option);
    Txttaf1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fill(Txttaf1, QPalette::Base, g.textBackground);

    struct ButtonDesign {
        QPushButton** button;
        const char* name;
        QString caption;
        int width;
        void (FramTaf::*click)();
    };
    const ButtonDesign designs[] = {
        { &Command3, "Command3", u"ذخيره تفسير"_s, 1725, &FramTaf::Command3_Click },
        { &CmdTafalt, "CmdTafalt", u"مشاهده تفسير ذخيره شده"_s, 2445, &FramTaf::CmdTafalt_Click },
        { &CmdTafneu, "CmdTafneu", u"مشاهده تفسير جديد"_s, 2085, &FramTaf::CmdTafneu_Click },
        { &Command1, "Command1", u"بستن"_s, 1185, &FramTaf::Command1_Click },
    };
    for (int i = 0; i < 4; ++i) {
        const ButtonDesign& s = designs[i];
        auto* b = Controls::button(this, QString::fromLatin1(s.name), s.caption, Fonts::nazanin(12),
            TwRect(g.buttonLefts[i], g.buttonTop, s.width, 465));
        if (g.buttonColour.isValid())
            fill(b, QPalette::Button, g.buttonColour);
        connect(b, &QPushButton::clicked, this, s.click);
        *s.button = b;
    }
    // Tab goes from the text to the buttons in their reading order, right to left.
    Controls::setTabOrder({ Txttaf1, Command3, CmdTafalt, CmdTafneu, Command1 });
    hide();
}

void FramTaf::clearText() { Txttaf1->clear(); }

void FramTaf::CmdTafneu_Click() { Txttaf1->setPlainText(StoredTextToBox(m_build())); }

void FramTaf::CmdTafalt_Click() { Txttaf1->setPlainText(StoredTextToBox(m_saved)); }

void FramTaf::Command3_Click()
{
    const QString stored = BoxTextToStored(Txttaf1->toPlainText());
    QString error;
    // A failed save leaves both m_saved and the box alone, so the user can try again with the
    // edits intact.
    if (!m_save(stored, &error)) {
        Notices::failure(window(), Notices::interpretationNotSaved(), error);
        return;
    }
    // The very text given to m_save is kept, line breaks included, so viewing the saved text needs
    // no new read.
    m_saved = stored;
    AutoCloseMessage(window(), u"ذخيره شد"_s);
}

void FramTaf::Command1_Click() { hide(); }
