#include "modal_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/file_list_columns.h"
#include "platform/font_picker.h"
#include "platform/message_box.h"

#include "modal_run.h"

namespace ruleweave {

namespace {

FileDialogResponder& openResponder() {
    static FileDialogResponder installed;
    return installed;
}

FileDialogResponder& saveResponder() {
    static FileDialogResponder installed;
    return installed;
}

FontDialog::Responder& fontResponder() {
    static FontDialog::Responder installed;
    return installed;
}

// Qt's save dialog, asking before it hands back a file that exists. Qt's
// own question would name the file before our extension is added, and in
// English; this one names the file that would be replaced.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, QString defaultExt)
        : QFileDialog(parent), m_defaultExt(std::move(defaultExt)) {}

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && !QFileInfo(chosen.constFirst()).isDir()) {
            const QFileInfo target(
                SaveDialog::withDefaultExtension(chosen.constFirst(), m_defaultExt));
            // いいえ leaves the dialog open on the same name.
            if (target.exists() && !target.isDir() && !mayReplace(target.fileName())) {
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool mayReplace(const QString& name) {
        return MessageBox::show(this,
                                QStringLiteral("%1 は既にあります。上書きしますか?").arg(name),
                                MessageBox::Buttons::YesNo,
                                MessageBox::Icon::Warning) == MessageBox::Result::Yes;
    }

    QString m_defaultExt;
};

// The file Qt's own `dialog` returns; nothing for Cancel. Qt's own dialog,
// so that its names, filters and typed names behave as below on every
// desktop. The list shows each filter's label as given.
std::optional<QString> chooseFile(QFileDialog& dialog, const QString& filter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(filterToQt(filter));
    dialog.setProxyModel(new FileListColumns(&dialog));
    widenFileListColumns(dialog);
    if (ModalRun::exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        return dialog.selectedFiles().constFirst();
    }
    return std::nullopt;
}

}  // namespace

QStringList filterToQt(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" means every name, also one without a dot.
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return entries;
}

bool OpenDialog::Execute() {
    std::optional<QString> chosen;
    if (openResponder()) {
        chosen = openResponder()(Filter);
    } else {
        QFileDialog dialog(m_parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name that does not exist comes back too: opening it then
        // says so.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!FileName.isEmpty()) {
            dialog.selectFile(FileName);
        }
        chosen = chooseFile(dialog, Filter);
    }
    if (!chosen) {
        return false;
    }
    FileName = *chosen;
    return true;
}

void OpenDialog::setResponder(FileDialogResponder responder) {
    openResponder() = std::move(responder);
}

QString SaveDialog::withDefaultExtension(const QString& path, const QString& defaultExt) {
    if (defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + defaultExt;
}

bool SaveDialog::Execute() {
    std::optional<QString> chosen;
    if (saveResponder()) {
        chosen = saveResponder()(Filter);
    } else {
        SaveFileDialog dialog(m_parent, DefaultExt);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!FileName.isEmpty()) {
            dialog.selectFile(FileName);
        }
        // SaveFileDialog asks before replacing a file; the extension is ours to add.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        chosen = chooseFile(dialog, Filter);
    }
    if (!chosen) {
        return false;
    }
    FileName = withDefaultExtension(*chosen, DefaultExt);
    return true;
}

void SaveDialog::setResponder(FileDialogResponder responder) {
    saveResponder() = std::move(responder);
}

bool FontDialog::Execute() {
    std::optional<DialogFont> chosen;
    if (fontResponder()) {
        chosen = fontResponder()(Font);
    } else {
        FontPicker picker(Font, m_parent);
        if (ModalRun::exec(picker) == QDialog::Accepted) {
            chosen = picker.chosen();
        }
    }
    if (!chosen) {
        return false;
    }
    Font = *chosen;
    return true;
}

void FontDialog::setResponder(Responder responder) {
    fontResponder() = std::move(responder);
}

}  // namespace ruleweave
