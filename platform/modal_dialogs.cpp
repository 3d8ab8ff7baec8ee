#include "modal_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/file_list_columns.h"
#include "platform/font_picker.h"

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

// The installed responder's answer, or the file a Qt dialog set up by
// `configure` returns; nothing for Cancel.
std::optional<QString> chooseFile(const FileDialogResponder& responder, QWidget* parent,
                                  const QString& filter,
                                  const std::function<void(QFileDialog&)>& configure) {
    if (responder) {
        return responder(filter);
    }
    // Qt's own dialog, so that its names, filters and typed names behave as
    // below on every desktop. The list shows each filter's label as given.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(filterToQt(filter));
    dialog.setProxyModel(new FileListColumns(&dialog));
    configure(dialog);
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
    const std::optional<QString> chosen =
        chooseFile(openResponder(), m_parent, Filter, [this](QFileDialog& dialog) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // A typed name that does not exist comes back too: opening it
            // then says so.
            dialog.setFileMode(QFileDialog::AnyFile);
            if (!FileName.isEmpty()) {
                dialog.selectFile(FileName);
            }
        });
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
    const std::optional<QString> chosen =
        chooseFile(saveResponder(), m_parent, Filter, [this](QFileDialog& dialog) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            if (!FileName.isEmpty()) {
                dialog.selectFile(FileName);
            }
            // Replacing an existing file asks nothing; the extension is ours to add.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        });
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
