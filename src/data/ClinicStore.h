#pragma once
#include <QByteArray>
#include <QString>
#include <array>

#include "core/NumberText.h"

// What every print needs of the clinic: the Theme row of Theme.skn and the logo
// file Ashvel.jpg of the program folder.
struct ClinicDetails {
    QString id; // the row's ID
    QString name;
    QString address;
    std::array<QString, 6> contacts; // T1..T6
    QString logoFlag; // Check1 as stored: any number but 0 prints the logo, as the box shows it
    QByteArray logo; // Ashvel.jpg as stored (empty when missing); readers decode it by content

    bool printsLogo() const { return NumberFromText(logoFlag) != 0; }
    // The contact lines that are not empty, each followed by CR LF.
    QString contactBlock() const;
};

namespace ClinicStore {
// The first row of Theme (every field "" when the table is empty) and the logo.
bool read(ClinicDetails* out, QString* error);
}
