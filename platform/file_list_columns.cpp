/*
 * Rewrites the display text of the size and date cells with the default QLocale; other columns,
 * other roles and any source that is not a QFileSystemModel get the proxy's normal answer.
 */
#include "file_list_columns.h"

#include <QFileSystemModel>
#include <QLocale>

namespace ruleweave {

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

}  // namespace

QVariant FileListColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || role != Qt::DisplayRole) {
        return QIdentityProxyModel::data(index, role);
    }
    // The file system model can only be asked about its own indexes, not the proxy's.
    const QModelIndex file = mapToSource(index);
    switch (index.column()) {
        case kSizeColumn:
            // A folder shows no size.
            if (files->isDir(file)) {
                return QString();
            }
            return QLocale().formattedDataSize(files->size(file));
        case kDateColumn:
            return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
    }
}

}  // namespace ruleweave
