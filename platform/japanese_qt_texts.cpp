#include "japanese_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ruleweave {

namespace {

// Contexts Qt 6 moved its texts to, and the context under which Qt's Japanese
// catalogue still holds them: "Folder", "Drive", "Shortcut" ... of the file
// dialogs' type column.
const struct {
    const char* now;
    const char* before;
} kMovedContexts[] = {
    {"QAbstractFileIconProvider", "QFileDialog"},
};

// Answers a moved context from the catalogue's entry under its former name.
class MovedContexts : public QTranslator {
public:
    MovedContexts(const QTranslator& catalogue, QObject* parent)
        : QTranslator(parent), m_catalogue(catalogue) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        for (const auto& moved : kMovedContexts) {
            if (qstrcmp(context, moved.now) == 0) {
                return m_catalogue.translate(moved.before, sourceText, disambiguation, n);
            }
        }
        return {};
    }

    bool isEmpty() const override { return false; }

private:
    const QTranslator& m_catalogue;
};

}  // namespace

void useJapaneseQtTexts(QCoreApplication& application) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto* catalogue = new QTranslator(&application);
    if (catalogue->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(catalogue);
        // Installed last, so asked first.
        QCoreApplication::installTranslator(new MovedContexts(*catalogue, &application));
    }
}

}  // namespace ruleweave
