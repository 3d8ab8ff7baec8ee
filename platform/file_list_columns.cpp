/*
 * Formats the sizes and dates of a file list in the program's locale and makes the columns wide
 * enough for them. The proxy's data() replaces the display text of two columns and leaves the rest
 * to the source model. widenFileListColumns measures sample texts made with the same QLocale
 * calls, so a change of format in one place needs the same change in the other. Both use the
 * default QLocale, which has to be set before they run.
 */
#include "file_list_columns.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace ruleweave {

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// The widest texts each column shows: sizes of four digits before the unit,
// the types of folders and of the files the program reads and writes, a
// date late in the year.
QStringList widestTexts(int column) {
    const QLocale locale;
    switch (column) {
        case kSizeColumn:
            // formattedDataSize changes units at 1024 by default, so 1023 of a unit has the most
            // digits before the point. The ll suffix matters for the last value: 1023 << 30 does
            // not fit a 32-bit int.
            return {locale.formattedDataSize(1023), locale.formattedDataSize(1023ll << 10),
                    locale.formattedDataSize(1023ll << 20), locale.formattedDataSize(1023ll << 30)};
        case kTypeColumn: {
            // Qt names a file's type by its MIME type's description.
            QStringList types{QAbstractFileIconProvider().type(QFileInfo(QDir::rootPath()))};
            const QMimeDatabase mimeTypes;
            // MatchExtension goes by the name alone, so these files need not exist.
            for (const char* name : {"a.csv", "a.tsv", "a.txt", "a.xlsx", "a.ods"}) {
                types << mimeTypes
                             .mimeTypeForFile(QString::fromLatin1(name),
                                              QMimeDatabase::MatchExtension)
                             .comment();
            }
            return types;
        }
        case kDateColumn:
            // Month, day, hour and minute all have two digits, so a format without leading zeros
            // is measured at its longest too.
            return {locale.toString(QDateTime(QDate(2027, 12, 28), QTime(23, 58)),
                                    QLocale::ShortFormat)};
        default:
            return {};
    }
}

}  // namespace

QVariant FileListColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || role != Qt::DisplayRole) {
        return QIdentityProxyModel::data(index, role);
    }
    // The file system model understands only its own indexes, not the proxy's.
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

void widenFileListColumns(QFileDialog& dialog) {
    // The view is found by the object name Qt gives it; a dialog without one, such as a native
    // dialog, is left unchanged.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || view->model() == nullptr) {
        return;
    }
    QHeaderView* const header = view->header();
    const QFontMetrics cells(view->font());
    const QFontMetrics headings(header->font());
    // What the item delegate keeps beside the text, and some air.
    const int cellMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 8;
    const int headingMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) +
                              header->style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 8;
    for (const int column : {kSizeColumn, kTypeColumn, kDateColumn}) {
        const QString heading = view->model()->headerData(column, Qt::Horizontal).toString();
        // Starting from the present width means a column only grows, and a second call does not
        // shrink it.
        int width = std::max(header->sectionSize(column),
                             headings.horizontalAdvance(heading) + headingMargin);
        for (const QString& text : widestTexts(column)) {
            width = std::max(width, cells.horizontalAdvance(text) + cellMargin);
        }
        header->resizeSection(column, width);
    }
}

}  // namespace ruleweave
