#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// the dialogs' Filter, FileName, DefaultExt, Font and Execute.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/dialog_font.h"

class QWidget;

namespace ruleweave {

// "Description|*.ext|Description|*.*" as the file dialogs' filter property
// takes it, turned into Qt's "Description (*.ext)" entries; "*.*" becomes
// "*", which matches every name.
QStringList filterToQt(const QString& filter);

// A scripted answer for the next file dialogs: the chosen path, or nothing for Cancel.
using FileDialogResponder = std::function<std::optional<QString>(const QString& filter)>;

// The open dialog: a filter, the chosen file name, Execute(). It opens on
// the name chosen last and hands back a typed name that does not exist.
class OpenDialog {
public:
    explicit OpenDialog(QWidget* parent) : m_parent(parent) {}

    QString Filter;
    QString FileName;

    // Shows the dialog modally; true with FileName set when the user chose a file.
    bool Execute();

    static void setResponder(FileDialogResponder responder);

private:
    QWidget* m_parent;
};

// The save dialog. It opens on the name chosen last, appends "." DefaultExt
// to a name typed without an extension, and asks before it hands back a file
// that exists (はい / いいえ; いいえ goes back to the dialog). A responder
// stands for the whole dialog, its question included.
class SaveDialog {
public:
    explicit SaveDialog(QWidget* parent) : m_parent(parent) {}

    QString DefaultExt;
    QString Filter;
    QString FileName;

    bool Execute();

    static void setResponder(FileDialogResponder responder);
    // The name as the dialog hands it back: with ".DefaultExt" when it has no extension.
    static QString withDefaultExtension(const QString& path, const QString& defaultExt);

private:
    QWidget* m_parent;
};

// The font dialog (FontPicker): Font is shown and, on OK, holds the user's
// choice, colour included.
class FontDialog {
public:
    explicit FontDialog(QWidget* parent) : m_parent(parent) {}

    DialogFont Font;

    bool Execute();

    // A scripted answer: the font chosen, or nothing for Cancel.
    using Responder = std::function<std::optional<DialogFont>(const DialogFont& shown)>;
    static void setResponder(Responder responder);

private:
    QWidget* m_parent;
};

}  // namespace ruleweave
