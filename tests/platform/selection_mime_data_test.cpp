// What a selection offers: its text, and HTML made when asked for, holding
// its whole tables as HTML tables unless the text is too long for them.
#include <QFont>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include "platform/selection_mime_data.h"

namespace ruleweave::test {

class SelectionMimeDataTest : public QObject {
    Q_OBJECT

private slots:
    void tablesAreHtmlTablesUpToTheLimit() {
        const QString text = QStringLiteral(
            "前文\n"
            "┌──┬──┐\n"
            "│ab│12│\n"
            "└──┴──┘\n");
        const QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
        for (const qsizetype limit : {text.size(), text.size() - 1}) {
            const SelectionMimeData data(text, font, limit);
            QCOMPARE(data.formats(), QStringList({"text/plain", "text/html"}));
            QVERIFY(data.hasHtml());
            QCOMPARE(data.text(), text);
            QTextDocument parsed;
            parsed.setHtml(data.html());
            const QList<QTextFrame*> frames = parsed.rootFrame()->childFrames();
            const bool withinLimit = limit == text.size();
            QCOMPARE(frames.size(), withinLimit ? 1 : 0);
            if (withinLimit) {
                const auto* table = qobject_cast<QTextTable*>(frames.first());
                QVERIFY(table != nullptr);
                QCOMPARE(table->rows(), 1);
                QCOMPARE(table->columns(), 2);
                QVERIFY(!data.html().contains(QStringLiteral("┌")));
            } else {
                QCOMPARE(parsed.toPlainText(), text.chopped(1));
            }
        }
    }

    // A text from the size kept in memory on is read back from its file for
    // each flavour, the same as one kept.
    void aLargeTextIsOfferedFromItsFile() {
        const QString text = QStringLiteral("┌──┐\n│ab│\n└──┘\n");
        const QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
        const SelectionMimeData kept(text, font, text.size(), text.size() + 1);
        const SelectionMimeData spilled(text, font, text.size(), text.size());
        for (const SelectionMimeData* data : {&kept, &spilled}) {
            QCOMPARE(data->formats(), QStringList({"text/plain", "text/html"}));
            QVERIFY(data->hasText());
            QCOMPARE(data->text(), text);
            QCOMPARE(data->data(QStringLiteral("text/plain")), text.toUtf8());
        }
        QCOMPARE(spilled.html(), kept.html());
        QVERIFY(spilled.html().contains(QStringLiteral("<table")));

        // Written a megabyte of characters at a time: a character of two
        // halves across the cut stays whole.
        const QString longText =
            QString(1024 * 1024 - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600b\n");
        QCOMPARE(SelectionMimeData(longText, font, 0, 1).text(), longText);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::SelectionMimeDataTest)
#include "selection_mime_data_test.moc"
