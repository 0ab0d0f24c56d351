/*
 * Supplies the two questions of unpacking as callbacks, each opening a box over the owner window
 * and handing back the answer.
 */
#include "ui/maintenance/UnzipPrompts.h"

#include "ui/common/Dialogs.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

UnzipPrompts UnzipPromptBoxes(QWidget* owner)
{
    // The callbacks can outlive the owner; the guarded pointer then becomes null instead of
    // dangling.
    QPointer<QWidget> o(owner);
    UnzipPrompts p;
    p.replace = [o](const QString& name) {
        const auto answer = Dialogs::message(o, u"Overwrite "_s + name + u"?"_s, u"VBUnZip32 - File Already Exists!"_s,
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return UnzipReplace::Yes;
        if (answer == QMessageBox::Cancel)
            return UnzipReplace::None;
        // Applies to this file only, unlike None above.
        return UnzipReplace::No;
    };
    // No title of its own: the box shows the program title.
    p.password = [o] { return Dialogs::inputText(o, u"Please Enter The Password!"_s, u"Ashvel"_s); };
    return p;
}
