#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/spilled_text.h"

class QAction;
class QContextMenuEvent;
class QMenu;
class QMimeData;

namespace ruleweave {

class EvenLineLayout;

// The multi-line text area of the main window.
//
// Adding a line follows the classic rule of a multi-line edit: into an empty
// text area or one whose text ends with a line break, the line goes in
// followed by a line break; behind a last line that holds text, a line break
// goes in first and the line after it. Line breaks are written as CR LF when
// the text is saved.
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    // Whether added lines start an undo step of their own or belong to the
    // step of the lines added just before them.
    enum class UndoStep { New, JoinPrevious };

    void addLine(const QString& line);
    // The same text as adding the lines one by one, inserted as one edit at
    // the end, without moving the caret.
    void addLines(const QStringList& lines, UndoStep step = UndoStep::New);

    // Undo and redo of the text area. Undoing lines added as the only step
    // there is gives their memory back to the system: the document keeps
    // removed text for its redo as long as it keeps any undo step, so the
    // lines are kept on disk instead (SpilledText), for redo to add them.
    void undo();
    void redo();

    // On: a line wider than the area continues on the next screen row.
    // Off: no line wraps, and the horizontal scroll bar scrolls.
    void setWordWrap(bool on);
    bool wordWrap() const;

    // Lines of the edit, less one when the last is empty: 0 exactly when the
    // text area holds no character at all.
    int lineCount() const;
    bool holdsText() const { return lineCount() != 0; }

    // The whole text with CR LF between lines, as saving writes it.
    QString textWithCrLf() const;

    // Whether the text holds edits the user made since it was last saved:
    // typing, pasting, cutting, undoing. Lines added by addLines() are no
    // such edit, and do not hide one made before them.
    bool holdsHandEdits() const;
    // The text as it stands has been saved.
    void markSaved();

    // Keys that belong to the menu: they never reach the text area's own key
    // handling, so a disabled menu item's key does nothing at all.
    void setMenuShortcuts(const QList<QKeySequence>& shortcuts);

    // Items the context menu shows after the text area's own.
    void setContextItems(const QList<QAction*>& items);
    // The context menu as it shows: the text area's own items, then those
    // given. The caller owns it.
    QMenu* createContextMenu();

signals:
    // Before the context menu is made: its items may be brought up to date.
    void contextMenuAboutToShow();

protected:
    // What copy, cut and dragging offer: the selected text as plain text, and
    // the same text as preformatted HTML in the text area's font.
    QMimeData* createMimeDataFromSelection() const override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isMenuShortcut(const QKeyEvent* event) const;
    // Lines one em apart, tab stops every 8 half-widths of the font, and
    // every character drawn as wide as its Shift_JIS bytes.
    void fitToFont();

    // The lines last added, while no other edit has followed them.
    struct AddedLines {
        int start = -1;                 // where they begin; -1: none
        int revision = 0;               // the document's revision once they were added
        bool followsUndoSteps = false;  // edits before them can be undone
    };
    // Lines undone and kept for redo, while no other edit has followed.
    struct UndoneLines {
        SpilledText text;
        int revision = 0;
        bool modifiedBefore = false;  // as the text was before the undo
    };
    bool addedLinesAreTheOnlyStep() const;
    std::optional<SpilledText> spillAddedLines() const;
    void dropUndoneLines();

    EvenLineLayout* m_layout;
    AddedLines m_added;
    std::optional<UndoneLines> m_undone;
    QList<QKeySequence> m_menuShortcuts;
    QList<QAction*> m_contextItems;
};

}  // namespace ruleweave
