#include "ui/main/SettingsPanel.h"

#include "core/ProgramFolder.h"
#include "core/Twips.h"
#include "data/Binding.h"
#include "data/RecordView.h"
#include "formats/StagedFile.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/main/PanelKit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace Frm1Ui;

// Both record views are kept as plain pointers and are not deleted here, so they must stay alive
// as long as the panel can be clicked.
SettingsPanel::SettingsPanel(RecordView* clinic, RecordView* clinicId, QWidget* parent)
    : QGroupBox(parent)
    , Adodc1(clinic)
    , Adodc41(clinicId)
{
    setUpPanel(this, "Frame8", TwRect(3015, 3780, 5235, 3375));
    QWidget* p = this;
    Command68 = button(p, "Command68", u"تغيير تم برنامه"_s, TwRect(3060, 240, 2040, 450));
    Command67 = button(p, "Command67", u"مشخصات کلينيک"_s, TwRect(3060, 810, 2040, 450));
    Cmndedit = button(p, "Cmndedit", u" ويرايش سوالات"_s, TwRect(3060, 1380, 2040, 450));
    Command65 = button(p, "Command65", u"انتخاب آرم کلينيک"_s, TwRect(3060, 1950, 2040, 450));
    Command69 = button(p, "Command69", u"خروج"_s, TwRect(3060, 2520, 2040, 450));

    Picture2 = new QLabel(p);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(TwRect(180, 240, 2745, 2265));
    Picture2->setFrameShape(QFrame::NoFrame);
    Picture2->setScaledContents(true); // stretched over the box, aspect ratio not kept
    Image1 = new QLabel(p);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();
    Image2 = new QLabel(p);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->hide();
    Lbl1 = new QLabel(p);
    Lbl1->setObjectName(QStringLiteral("Lbl1"));
    Lbl1->hide();

    Label1 = new QLabel(u"وضعيت نمايش آرم را مشخص نمائيد"_s, p);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(Fonts::nazanin(10));
    Label1->setGeometry(TwRect(60, 2520, 2985, 360));
    Label1->setAlignment(Qt::AlignCenter);
    Check1 = new QCheckBox(u"آرم را نمايش ندهد"_s, p);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(Fonts::nazanin(10));
    Check1->setGeometry(TwRect(240, 2900, 2700, 390));
    Label1->setBuddy(Check1);

    connect(Command68, &QPushButton::clicked, this, &SettingsPanel::themeRequested);
    connect(Command67, &QPushButton::clicked, this, &SettingsPanel::clinicRequested);
    connect(Cmndedit, &QPushButton::clicked, this, &SettingsPanel::editorRequested);
    connect(Command65, &QPushButton::clicked, this, &SettingsPanel::logoRequested);
    connect(Command69, &QPushButton::clicked, this, &SettingsPanel::closeRequested);
    // The caption names the state, whether the user or the binding set it.
    connect(Check1, &QCheckBox::toggled, this,
        [this](bool on) { Check1->setText(on ? u"آرم را نمايش دهد"_s : u"آرم را نمايش ندهد"_s); });
    // Uses clicked rather than toggled because Qt emits clicked only for the user's action; a
    // value set by the binding changes the caption but does not commit the record.
    connect(Check1, &QCheckBox::clicked, this, &SettingsPanel::logoFlagClicked);
}

void SettingsPanel::bind()
{
    Binding::bind(Check1, Adodc1, Tables::Theme::Check1);
    Binding::bind(Lbl1, Adodc41, Tables::Theme::ID);
}

void SettingsPanel::open()
{
    setGeometry(TwRect(3015, 3780, 5235, 3375));
    showOnTop();
}

void SettingsPanel::showOnTop()
{
    show();
    raise();
}

QPixmap SettingsPanel::pictureOf(const QByteArray& stored)
{
    if (stored.isEmpty())
        return QPixmap();
    QBuffer buffer;
    // The data has to be set while the buffer is still closed; the image reader opens it itself.
    buffer.setData(stored);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage img = reader.read();
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

// Bytes that cannot be decoded give a null pixmap, which empties both labels and m_logo. m_logo
// keeps the full size; only the copy in the picture box is scaled.
void SettingsPanel::showSavedLogo(const QByteArray& stored)
{
    m_logo = pictureOf(stored);
    Image1->setPixmap(m_logo);
    // Drawn stretched over the box's whole inside.
    Picture2->setPixmap(m_logo.isNull() ? QPixmap() : m_logo.scaled(Picture2->contentsRect().size()));
}

void SettingsPanel::chooseLogo()
{
    const QString file = Dialogs::openFileName(window(), QString(), QString(), QString());
    if (!file.isEmpty()) {
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage picture = reader.read();
        if (picture.isNull()) {
            // The logo stays as it was.
            Notices::warning(window(), Notices::notAPicture());
            return;
        }
        m_chosenLogo = picture;
        Image2->setPixmap(QPixmap::fromImage(picture));
        m_logo = QPixmap::fromImage(picture);
        Picture2->setPixmap(m_logo);
    }
    if (m_chosenLogo.isNull())
        return;

    const QString path = ProgramFolder::filePath(QStringLiteral("Ashvel.jpg"));
    QString why;
    if (!saveLogoFile(m_chosenLogo, &why)) {
        Notices::failure(window(), Notices::logoNotSaved(), why);
        return;
    }
    QImageReader again(path);
    again.setDecideFormatFromContent(true);
    Image1->setPixmap(QPixmap::fromImage(again.read()));
    Dialogs::message(window(), u" آرم ذخيره شد"_s, u"توجه"_s, QMessageBox::Information);
}

bool SettingsPanel::saveLogoFile(const QImage& logo, QString* error)
{
    // Bitmap data under the old name; readers go by the content.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImageWriter writer(&bytes, "bmp");
    if (!writer.write(logo)) {
        *error = writer.errorString();
        return false;
    }
    StagedFile out(ProgramFolder::filePath(QStringLiteral("Ashvel.jpg")));
    // A folder sync that failed after the rename leaves the new logo in place.
    return out.open(error) && out.write(bytes.data(), error) && (out.commit(error) || out.renamed());
}

void SettingsPanel::logoFlagClicked()
{
    // Stored at once: prints take the flag without a save.
    if (!Adodc1->CommitRecord())
        Notices::failure(window(), Notices::logoFlagNotSaved(), Adodc1->lastError());
    // Runs after a failed commit as well, selecting the row again by the ID held in the hidden
    // label.
    Adodc1->Filter(Tables::Theme::ID, Lbl1->text());
}
