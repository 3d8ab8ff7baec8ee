#include "memo.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <malloc.h>

#include <algorithm>
#include <memory>

#include "platform/even_line_layout.h"
#include "platform/selection_mime_data.h"

namespace ruleweave {

namespace {
constexpr int kTabStopHalfWidths = 8;
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    auto* text = new QTextDocument(this);
    m_layout = new EvenLineLayout(text);
    text->setDocumentLayout(m_layout);
    setDocument(text);
    text->setDefaultFont(font());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);  // Tab types a tab character
    fitToFont();
    // Any other edit ends the chance to redo undone lines.
    connect(text, &QTextDocument::contentsChanged, this, [this] {
        if (m_undone && document()->revision() != m_undone->revision) {
            dropUndoneLines();
        }
    });
}

void Memo::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitToFont();
    }
}

// Box-drawing characters fill the em: lines one em apart join the rows of a
// table's rules, where the font's own line spacing leaves gaps. A font whose
// lines are closer than its em keeps them. Tabs stop every 8 half-width
// characters, as in the platform's edit control, so TAB-separated text sits
// on the monospaced grid.
void Memo::fitToFont() {
    const QFontMetricsF metrics(font());
    m_layout->setLinePitch(std::min<qreal>(metrics.lineSpacing(), QFontInfo(font()).pixelSize()));
    setTabStopDistance(kTabStopHalfWidths * metrics.horizontalAdvance(QLatin1Char(' ')));
    m_layout->setCellFont(font());
}

void Memo::addLine(const QString& line) {
    addLines(QStringList{line});
}

void Memo::addLines(const QStringList& lines, UndoStep step) {
    if (lines.isEmpty()) {
        return;
    }
    QTextDocument* doc = document();
    const bool handEdited = doc->isModified();
    bool empty = doc->isEmpty();
    bool endsWithBreak = !empty && doc->lastBlock().length() == 1;
    QString added;
    for (const QString& line : lines) {
        if (empty || endsWithBreak) {
            added += line;
            added += QLatin1Char('\n');
            endsWithBreak = true;
        } else {
            added += QLatin1Char('\n');
            added += line;
            endsWithBreak = line.isEmpty();
        }
        empty = false;
    }
    // The caret stays where it is.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (step == UndoStep::JoinPrevious) {
        if (doc->revision() != m_added.revision) {
            m_added.start = -1;  // where the step begins is not known
        }
        cursor.joinPreviousEditBlock();
    } else {
        m_added.start = cursor.position();
        m_added.followsUndoSteps = doc->availableUndoSteps() > 0;
        cursor.beginEditBlock();
    }
    cursor.insertText(added);
    cursor.endEditBlock();
    if (!handEdited) {
        doc->setModified(false);
    }
    m_added.revision = doc->revision();
}

bool Memo::addedLinesAreTheOnlyStep() const {
    const QTextDocument* doc = document();
    return m_added.start >= 0 && !m_added.followsUndoSteps && doc->revision() == m_added.revision &&
           doc->availableRedoSteps() == 0;
}

std::optional<SpilledText> Memo::spillAddedLines() const {
    std::optional<SpilledText> spilled = SpilledText::create();
    if (!spilled) {
        return std::nullopt;
    }
    constexpr qsizetype kWriteBytes = 1 << 20;
    QByteArray utf8;
    QTextBlock block = document()->findBlock(m_added.start);
    int from = m_added.start - block.position();
    for (; block.isValid(); block = block.next()) {
        if (block.position() > m_added.start) {
            utf8 += '\n';
        }
        utf8 += QStringView(block.text()).mid(from).toUtf8();
        from = 0;
        if (utf8.size() >= kWriteBytes) {
            if (!spilled->append(utf8)) {
                return std::nullopt;
            }
            utf8.clear();
        }
    }
    if (!spilled->append(utf8)) {
        return std::nullopt;
    }
    return spilled;
}

void Memo::undo() {
    std::optional<SpilledText> spilled;
    if (addedLinesAreTheOnlyStep()) {
        spilled = spillAddedLines();
    }
    if (!spilled) {  // the document keeps them itself
        QPlainTextEdit::undo();
        return;
    }
    UndoneLines undone{std::move(*spilled), 0, document()->isModified()};
    QPlainTextEdit::undo();
    const bool modified = document()->isModified();
    // The document keeps every character it ever held while it can undo:
    // the text left, set anew, starts a document of its own size (the
    // undo history was the undone lines alone), and malloc_trim hands the
    // freed pages back.
    const int caret = textCursor().position();
    setPlainText(toPlainText());
    QTextCursor cursor(document());
    cursor.setPosition(caret);
    setTextCursor(cursor);
    document()->setModified(modified);
    m_added = {};
    ::malloc_trim(0);
    undone.revision = document()->revision();
    m_undone = std::move(undone);
    emit redoAvailable(true);
}

void Memo::redo() {
    if (!m_undone) {
        QPlainTextEdit::redo();
        return;
    }
    const std::optional<QString> text = m_undone->text.read();
    const bool modifiedBefore = m_undone->modifiedBefore;
    dropUndoneLines();
    if (!text) {
        return;  // the file could not be read back: nothing to redo
    }
    QTextDocument* doc = document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    m_added.start = cursor.position();
    m_added.followsUndoSteps = false;
    cursor.insertText(*text);
    cursor.endEditBlock();
    doc->setModified(modifiedBefore);
    m_added.revision = doc->revision();
    setTextCursor(cursor);
}

void Memo::dropUndoneLines() {
    if (m_undone) {
        m_undone.reset();
        emit redoAvailable(false);
    }
}

void Memo::setWordWrap(bool on) {
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool Memo::wordWrap() const {
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

// The caller (the clipboard, a drag) takes the data over.
// The selected text is taken as it stands, without the copy of the
// document a fragment would make; its HTML is made only when asked for.
QMimeData* Memo::createMimeDataFromSelection() const {
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return new SelectionMimeData(text, font());
}

void Memo::setContextItems(const QList<QAction*>& items) {
    m_contextItems = items;
}

QMenu* Memo::createContextMenu() {
    emit contextMenuAboutToShow();
    QMenu* menu = createStandardContextMenu();
    if (!m_contextItems.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_contextItems);
    }
    return menu;
}

void Memo::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->globalPos());
}

int Memo::lineCount() const {
    const QTextDocument* doc = document();
    const bool lastEmpty = doc->lastBlock().length() == 1;
    return doc->blockCount() - (lastEmpty ? 1 : 0);
}

QString Memo::textWithCrLf() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

bool Memo::holdsHandEdits() const {
    return document()->isModified();
}

void Memo::markSaved() {
    document()->setModified(false);
}

void Memo::setMenuShortcuts(const QList<QKeySequence>& shortcuts) {
    m_menuShortcuts = shortcuts;
}

bool Memo::isMenuShortcut(const QKeyEvent* event) const {
    // A keypad key is its main key's twin (keypad Delete with NumLock off
    // is Delete), as the menu's shortcuts take it.
    const QKeySequence pressed(
        QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    for (const QKeySequence& shortcut : m_menuShortcuts) {
        if (shortcut.matches(pressed) == QKeySequence::ExactMatch) {
            return true;
        }
    }
    return false;
}

bool Memo::event(QEvent* event) {
    // Qt's text widgets claim Ctrl+C, Delete and the like before shortcuts are
    // looked at; declining the override leaves those keys to the menu.
    if (event->type() == QEvent::ShortcutOverride &&
        isMenuShortcut(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void Memo::keyPressEvent(QKeyEvent* event) {
    // A menu key arrives here only when its item is disabled: it does nothing.
    if (isMenuShortcut(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace ruleweave
