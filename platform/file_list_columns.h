#pragma once

#include <QIdentityProxyModel>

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

}  // namespace ruleweave
