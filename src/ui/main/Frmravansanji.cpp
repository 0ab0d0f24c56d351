/*
 * Builds a fixed-size, right-to-left dialog entirely in its constructor: a coloured frame over the
 * whole window, three labels and one button. Nothing typed or chosen comes back from it, and the
 * button ends it as a rejection, just as closing the window does.
 */
#include "ui/main/Frmravansanji.h"

#include "ui/main/PanelKit.h"
#include "ui/common/Controls.h"
#include "ui/common/Skin.h"
#include "core/Twips.h"
#include "ui/common/WindowPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

using namespace Frm1Ui;

Frmravansanji::Frmravansanji(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frmravansanji"));
    setWindowTitle(u"معرفي پرسشنامه"_s);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Tw(10905), Tw(8100));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // rect() already has the final size because setFixedSize ran first. The frame is in no layout,
    // so it would keep the default size if this came earlier.
    Frame1->setGeometry(rect());
    Frame1->setAutoFillBackground(true);
    // The frame keeps its own colour whatever the skin gives the window.
    Frame1->setStyleSheet(QStringLiteral("QFrame#Frame1 { background-color: rgb(192, 192, 255); }"));

    SkinLabel2
        = skinLabel(Frame1, QStringLiteral("SkinLabel2"), QStringLiteral("Ashvel"), TwRect(3000, 1020, 4875, 375));
    SkinLabel2->setFont(Fonts::arial(14));
    SkinLabel5 = skinLabel(Frame1, QStringLiteral("SkinLabel5"),
        u"اين آزمون در گروههاي بسياري با موفقيت به کار رفته است . علاوه بر بيماران رواني - اين آزمون در مورد "
        u"معتادين به الکل - ناتواني هاي جنسي - بيماران سرطاني - مبتلايان به نارسايي قلبي - بيماران با ناراحتي هاي "
        u"شديد جسمي و دانشجوياني که راهنمايي و مشاوره لازم دارند و ِيا به عنوان يک ابزار سرند و تشخيص به کار رفته "
        u"است"_s,
        TwRect(900, 1800, 9255, 1155));
    SkinLabel4 = skinLabel(Frame1, QStringLiteral("SkinLabel4"),
        u"مدت زمان لازم براي اجرا حدود 12 تا 15 دقيقه بوده ولي افراد دقيق ممکن است آن را در 30 دقيقه و يا بيشتر "
        u"تکميل نمايند . آزمون مذکور حالات فرد را از يک هفته قبل تا زمان حال مورد ارزشيابي قرار مي دهد"_s,
        TwRect(900, 3000, 9255, 915));
    // The two long paragraphs replace the centred style that skinLabel gives: they start at the
    // top and at the leading edge, which is the right side in this layout. SkinLabel2 stays
    // centred.
    for (QLabel* l : { SkinLabel5, SkinLabel4 }) {
        l->setFont(Fonts::nazanin(10));
        l->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    }

    Command1 = new QPushButton(u"خروج"_s, Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwRect(4680, 7200, 1215, 495));
    Command1->setFont(Fonts::arial(12));
    // A push button in a QDialog is auto-default, so Enter would press it and close the window;
    // this turns that off.
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    // The load.
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(765)));
    SkinNumber = Skin::ApplySavedSkin(this);
}
