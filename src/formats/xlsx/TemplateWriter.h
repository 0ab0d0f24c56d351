#pragma once
#include <QString>

// The blank answer template that ships in the program folder as
// "Ashvel-Template.xlsx": the answer sheet (named by the built-in setting), item
// numbers in column A, their labels in B, C2..C91 empty for the answers, and the
// marker "Ashvel" in Z3. Its XML files are written out in TemplateWriter.cpp;
// resources/template/ holds the file they give. Replaces a file at path; the zip
// is put in place only when complete.
bool WriteBlankTemplate(const QString& path, QString* error);
