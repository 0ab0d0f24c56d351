#include "ui/main/ClinicPanel.h"

#include "core/Twips.h"
#include "data/Binding.h"
#include "data/RecordView.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/main/PanelKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace Frm1Ui;

ClinicPanel::ClinicPanel(RecordView* clinic, QWidget* parent)
    : QGroupBox(parent)
    , Adodc1(clinic)
{
    setUpPanel(this, "Frame9", TwRect(1635, 640, 6680, 4935));
    QWidget* p = this;
    struct Row {
        QLineEdit** box;
        const char* name;
        const char* label;
        const char16_t* text;
        bool persian;
    };
    // Each row carries the address of the member it fills, so the loop below can set all eight
    // pointers; bind depends on them being set.
    const Row rows[] = {
        { &Text31, "Text31", "SkinLabel4_0", u":نام كلينيك ", true },
        { &Text30, "Text30", "SkinLabel5_0", u" :آدرس", true },
        { &Text24, "Text24", "SkinLabel4_1", u":ايميل", false },
        { &Text29, "Text29", "SkinLabel5_1", u" :تلگرام", false },
        { &Text2, "Text2", "SkinLabel4_2", u":اينستاگرام", false },
        { &Text14, "Text14", "SkinLabel5_2", u" :سايت", false },
        { &Text27, "Text27", "SkinLabel4_3", u":تويتر", false },
        { &Text28, "Text28", "SkinLabel5_3", u" :تلفن", false },
    };
    // Boxes are 420 twips high and 480 apart, so the eighth starts at 300 + 7 * 480 = 3660 and
    // ends at 4080, just above the buttons at 4200.
    int top = 300;
    for (const Row& r : rows) {
        QLineEdit* e = lineEdit(p, r.name, TwRect(240, top, 4800, 420));
        e->setFrame(false);
        if (r.persian) {
            e->setFont(Fonts::nazanin(12));
            e->setAlignment(Qt::AlignCenter);
            e->setLayoutDirection(Qt::RightToLeft);
        } else {
            e->setFont(Fonts::arial(12));
            e->setLayoutDirection(Qt::LeftToRight);
        }
        nameLabel(p, QString::fromLatin1(r.label), QString::fromUtf16(r.text), TwRect(5160, top, 1400, 420), e);
        *r.box = e;
        top += 480;
    }
    Command64 = button(p, "Command64", u"ذخيره "_s, TwRect(3480, 4200, 1500, 480));
    Command7 = button(p, "Command7", u"انصراف"_s, TwRect(1560, 4200, 1500, 480));
    connect(Command64, &QPushButton::clicked, this, &ClinicPanel::save);
    connect(Command7, &QPushButton::clicked, this, &ClinicPanel::cancel);
    // The heading always shows the clinic name as it stands in the box.
    connect(Text31, &QLineEdit::textChanged, this, &ClinicPanel::clinicNameChanged);
}

void ClinicPanel::bind()
{
    Binding::bind(Text31, Adodc1, Tables::Theme::Name);
    Binding::bind(Text30, Adodc1, Tables::Theme::Adress);
    // The contact columns follow the order of the rows in the constructor; changing one without
    // the other would store a contact under the wrong label.
    Binding::bind(Text24, Adodc1, Tables::Theme::Contacts[0]);
    Binding::bind(Text29, Adodc1, Tables::Theme::Contacts[1]);
    Binding::bind(Text2, Adodc1, Tables::Theme::Contacts[2]);
    Binding::bind(Text14, Adodc1, Tables::Theme::Contacts[3]);
    Binding::bind(Text27, Adodc1, Tables::Theme::Contacts[4]);
    Binding::bind(Text28, Adodc1, Tables::Theme::Contacts[5]);
}

void ClinicPanel::open()
{
    setGeometry(TwRect(1635, 640, 6680, 4935));
    show();
    raise();
    Adodc1->Refresh();
    // A read text leaves the cursor at its end; a long address would show its end only.
    for (QLineEdit* box : { Text31, Text30, Text24, Text29, Text2, Text14, Text27, Text28 })
        box->setCursorPosition(0);
}

void ClinicPanel::save()
{
    if (!Adodc1->CommitRecord()) {
        // The panel stays open with what was typed, so nothing is lost.
        Notices::failure(window(), Notices::clinicNotSaved(), Adodc1->lastError());
        return;
    }
    // The signal goes out only after the commit, because the main window answers it by reading the
    // stored clinic again.
    Adodc1->Refresh();
    hide();
    emit saved();
    AutoCloseMessage(window(), savedChangesNotice());
}

void ClinicPanel::cancel()
{
    // Back to the stored values: a cancelled edit is never stored later by the logo flag.
    Adodc1->Refresh();
    hide();
}
