/*
 * Builds the profile sheet in two stages. ProfileSheetLayout creates the sections and the named
 * items with empty values, then ProfileSheet or PairProfileSheet fills or hides those items by
 * name. The label names are the only link between the stages, so a renamed item has to be renamed
 * in the layout, in the filling code and in kIdentityRow. FillClinic does the part that both
 * sheets share.
 */
#include "reports/ProfileSheet.h"

using namespace Qt::StringLiterals;
using namespace Reports;

namespace {

const FontSpec kNazanin { u"B Nazanin"_s, 9.75, true };
const FontSpec kNazaninText { u"B Nazanin"_s, 12, false };
const FontSpec kTitr { u"B Titr"_s, 14.25, true };
const FontSpec kTitrSmall { u"B Titr"_s, 9.75, true };
const FontSpec kArialTitle { u"Arial"_s, 14.25, true };
const FontSpec kArialGroup { u"Arial"_s, 9, true };
const FontSpec kCalibri { u"Calibri"_s, 9.75, true };

constexpr auto kRight = Qt::AlignRight | Qt::AlignTop;
constexpr auto kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr auto kLeft = Qt::AlignLeft | Qt::AlignTop;

// The identity row as drawn: caption, then its value on its left.
struct IdentityCell {
    // Both members are item names in the layout, not printed text.
    const char* caption;
    const char* value;
};
// PairProfileSheet hides exactly these nine pairs, 18 items. An identity item added to the layout
// but not here would still print on the pair sheet, under the text of Label2.
const IdentityCell kIdentityRow[] = {
    { "Label169", "Label170" }, // code
    { "Label183", "Label184" }, // group
    { "Label171", "Label172" }, // first name
    { "Label173", "Label174" }, // family name
    { "Label175", "Label176" }, // sex
    { "Label177", "Label178" }, // age
    { "Label179", "Label180" }, // marital status
    { "Label181", "Label182" }, // education
    { "Label187", "Label188" }, // date
};

QImage Logo(const ClinicDetails& clinic)
{
    // When the flag is set but the file is missing or no picture, the frame stays empty.
    return clinic.printsLogo() ? QImage::fromData(clinic.logo) : QImage();
}

// Label185 and the two pictures stand in the Detail section, Label5 and Label10 in the page
// footer.
void FillClinic(Report& r, const QImage& picture, const ClinicDetails& clinic)
{
    r.setPicture(u"Image2"_s, picture);
    r.setPicture(u"Image4"_s, Logo(clinic));
    r.setCaption(u"Label185"_s, clinic.name);
    r.setCaption(u"Label5"_s, clinic.address);
    r.setCaption(u"Label10"_s, clinic.contactBlock());
}

} // namespace

std::unique_ptr<Report> ProfileSheetLayout()
{
    auto r = std::make_unique<Report>(10785);
    r->setTitle(u"Ashvel"_s);
    r->addSection(SectionKind::ReportHeader, u"Section4"_s, 0);
    r->addSection(SectionKind::PageHeader, u"Section2"_s, 0);

    // The height is the bottom edge of Label1, the lowest item: 9380 + 3338 = 12718. Moving or
    // resizing Label1 means changing this too.
    r->addSection(SectionKind::Detail, u"Section1"_s, 12718);
    // Captions and values run from right to left: Label170 ends at 9294 + 519 = 9813, 30 short of
    // its caption at 9843.
    r->addLabel(u"Label169"_s, 9843, 2018, 876, 322, u"كدآزمودني:"_s, kNazanin);
    r->addLabel(u"Label170"_s, 9294, 2018, 519, 322, {}, kNazanin, kRight);
    r->addLabel(u"Label171"_s, 8009, 2018, 395, 322, u"نام:"_s, kNazanin);
    r->addLabel(u"Label172"_s, 7080, 2018, 861, 322, {}, kNazanin, kRight);
    r->addLabel(u"Label173"_s, 6119, 2018, 1045, 322, u"نام خانوادگي:"_s, kNazanin);
    r->addLabel(u"Label174"_s, 4962, 2018, 1089, 322, {}, kNazanin, kRight);
    r->addLabel(u"Label175"_s, 4432, 2010, 547, 315, u"جنس:"_s, kNazanin);
    r->addLabel(u"Label176"_s, 3974, 2018, 363, 322, {}, kNazanin, kRight);
    r->addLabel(u"Label177"_s, 3597, 2018, 357, 322, u"سن:"_s, kNazanin);
    r->addLabel(u"Label178"_s, 3150, 2018, 341, 322, {}, kNazanin, kRight);
    r->addLabel(u"Label179"_s, 2711, 2018, 464, 322, u"تاهل:"_s, kNazanin);
    r->addLabel(u"Label180"_s, 2150, 2018, 505, 322, {}, kNazanin, kRight);
    r->addLabel(u"Label181"_s, 1445, 2018, 737, 322, u"تحصيلات:"_s, kNazanin);
    r->addLabel(u"Label182"_s, 60, 2018, 1355, 322, {}, kNazanin, kRight);
    r->addLabel(u"Label183"_s, 8879, 2018, 395, 322, u"گروه:"_s, kNazanin);
    r->addLabel(u"Label184"_s, 8372, 2018, 387, 270, {}, kArialGroup, kRight);
    r->addLabel(u"Label185"_s, 1800, 241, 8934, 416, u" "_s, kTitr, kCentre);
    r->addLabel(u"Label186"_s, 1855, 1031, 8830, 435, u"Ashvel"_s, kArialTitle, kCentre);
    r->addLabel(u"Label187"_s, 1913, 1652, 1486, 322, u"تاريخ اجراي آزمون:"_s, kNazanin);
    r->addLabel(u"Label188"_s, 476, 1652, 1355, 322, {}, kNazanin, kRight);
    // The picture fits between the text blocks: Label2 ends at 1649 + 810 = 2459, just above 2474,
    // and the picture ends at 2474 + 6810 = 9284, above Label1 at 9380.
    r->addImage(u"Image2"_s, 155, 2474, 10425, 6810);
    r->addImage(u"Image4"_s, 200, 43, 1484, 1400);
    r->addLine(u"Line3"_s, 52, 1563, 52 + 10727, 1563);
    r->addLine(u"Line4"_s, 52, 1601, 52 + 10727, 1601);
    r->addLabel(u"Label1"_s, 155, 9380, 10470, 3338, {}, kNazaninText, kRight).canGrow = true;
    // Lies over the date line (1652) and the identity row (2018), down to 2459. The two uses
    // exclude each other: the single sheet leaves this label empty, the pair sheet hides the items
    // beneath it.
    r->addLabel(u"Label2"_s, 0, 1649, 10680, 810, {}, kNazanin, kRight).canGrow = true;

    // The height is that of the two text labels with their offset: 103 + 1343 = 1446.
    r->addSection(SectionKind::PageFooter, u"Section3"_s, 1446);
    r->addLine(u"Line1"_s, 0, 3, 10727, 3);
    r->addLine(u"Line2"_s, 0, 41, 10727, 41);
    r->addLabel(u"Label5"_s, 5448, 103, 5146, 1343, u" "_s, kTitrSmall, kRight);
    Item& contacts = r->addLabel(u"Label10"_s, 29, 103, 5302, 1343, u" "_s, kCalibri, kLeft);
    contacts.direction = Qt::LeftToRight; // telephone numbers and addresses of the web, in Latin

    r->addSection(SectionKind::ReportFooter, u"Section5"_s, 0);
    return r;
}

// Names come out as caption, value, caption, value, in the order of kIdentityRow.
QStringList ProfileSheetIdentityItems()
{
    QStringList names;
    for (const IdentityCell& c : kIdentityRow)
        names << QString::fromLatin1(c.caption) << QString::fromLatin1(c.value);
    return names;
}

// Fills the value labels only, since the captions already have their text from the layout. Label2
// is not touched and so stays empty over the identity row.
std::unique_ptr<Report> ProfileSheet(
    const QImage& picture, const ClinicDetails& clinic, const ProfileSheetSubject& subject)
{
    auto r = ProfileSheetLayout();
    const SubjectIdentity& id = subject.identity;
    r->setCaption(u"Label170"_s, id.code);
    r->setCaption(u"Label184"_s, subject.group);
    r->setCaption(u"Label172"_s, id.firstName);
    r->setCaption(u"Label174"_s, id.lastName);
    r->setCaption(u"Label176"_s, id.sex);
    r->setCaption(u"Label178"_s, id.age);
    r->setCaption(u"Label180"_s, id.maritalStatus);
    r->setCaption(u"Label182"_s, id.education);
    r->setCaption(u"Label188"_s, subject.date);
    FillClinic(*r, picture, clinic);
    r->setCaption(u"Label1"_s, subject.savedInterpretation);
    return r;
}

// Starts from the same layout as the single sheet. Label1 is never filled here, which is how the
// interpretation stays out.
std::unique_ptr<Report> PairProfileSheet(
    const QImage& picture, const ClinicDetails& clinic, const ProfileSheetPair& pair)
{
    auto r = ProfileSheetLayout();
    // Has to cover the captions as well as the values: the captions carry fixed text and would
    // print through the identity lines of Label2.
    for (const QString& name : ProfileSheetIdentityItems())
        r->setVisible(name, false);
    FillClinic(*r, picture, clinic);
    r->setCaption(u"Label2"_s, pair.firstIdentityLine + u"\r\n"_s + pair.secondIdentityLine);
    return r;
}
