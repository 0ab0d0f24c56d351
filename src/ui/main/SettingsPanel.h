#pragma once
#include <QGroupBox>
#include <QImage>
#include <QPixmap>

class QCheckBox;
class QLabel;
class QPushButton;
class RecordView;

// The main window's settings panel (Frame8): the entries of the theme, clinic and
// question panels, the clinic's logo and its print flag.
class SettingsPanel : public QGroupBox {
    Q_OBJECT
public:
    // clinic: Theme.skn's row (Frm1.Adodc1); clinicId: its ID (Adodc41).
    SettingsPanel(RecordView* clinic, RecordView* clinicId, QWidget* parent);

    void bind();
    void open(); // placed, shown over the links and the banner it covers
    void showOnTop();
    // The logo from the bytes of Ashvel.jpg (as the main window read them), shown
    // stretched over the picture box.
    void showSavedLogo(const QByteArray& stored);
    // A stored logo decoded by its content; null when it is no picture.
    static QPixmap pictureOf(const QByteArray& stored);
    // Asks for a picture, shows it and writes it to Ashvel.jpg.
    void chooseLogo();
    // Writes logo to Ashvel.jpg in the program folder, staged beside it and renamed
    // over it when whole.
    static bool saveLogoFile(const QImage& logo, QString* error);
    QPixmap logo() const { return m_logo; }

signals:
    void themeRequested(); // "تغيير تم برنامه"
    void clinicRequested(); // "مشخصات کلينيک"
    void editorRequested(); // " ويرايش سوالات"
    void logoRequested(); // "انتخاب آرم کلينيک"
    void closeRequested(); // "خروج"

private:
    void logoFlagClicked();

    RecordView* Adodc1;
    RecordView* Adodc41;

    QPushButton* Command68 = nullptr; // theme panel
    QPushButton* Command67 = nullptr; // clinic panel
    QPushButton* Cmndedit = nullptr; // question editor
    QPushButton* Command65 = nullptr; // choose the logo
    QPushButton* Command69 = nullptr; // close
    QLabel* Label1 = nullptr;
    QLabel* Lbl1 = nullptr; // hidden: the settings row's ID
    QCheckBox* Check1 = nullptr; // logo flag
    QLabel* Picture2 = nullptr; // the logo
    QLabel* Image1 = nullptr; // hidden: the logo as read
    QLabel* Image2 = nullptr; // hidden: the logo chosen in this lifetime
    QPixmap m_logo;
    QImage m_chosenLogo; // Image2's picture
};
