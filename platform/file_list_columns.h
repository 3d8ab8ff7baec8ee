#pragma once

#include <QIdentityProxyModel>

class QFileDialog;

namespace ruleweave {

// The file dialogs' list over Qt's file system model, with its sizes and
// dates in the program's locale: Qt formats them in the user's, so a
// Japanese program under LANG=C would show "27 bytes" and "16 Dec 2025".
class FileListColumns : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;
};

// Widens the detail view's size, type and date columns of `dialog` to the
// widest text each shows in the program's locale, its heading included: Qt's
// widths are made for English and cut "1.1 KB" or "2027/01/04 20:53" short.
void widenFileListColumns(QFileDialog& dialog);

}  // namespace ruleweave
