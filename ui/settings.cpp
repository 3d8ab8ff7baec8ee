// The settings file: read while the main window is created, written when it is destroyed.
#include <QAction>
#include <QDir>
#include <QMetaObject>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

#include "core/cp932.h"
#include "platform/fonts.h"
#include "platform/ini_file.h"
#include "platform/memo.h"
#include "platform/message_box.h"
#include "platform/status_bar.h"
#include "ui/U_ruleweave.h"
#include "ui/column_width_dialog.h"
#include "ui/mail_width_dialog.h"
#include "ui/settings_location.h"
#include "ui/status_texts.h"
#include "ui/window_placement.h"

namespace ruleweave {

namespace {

const QString kForm = QStringLiteral("Form");
const QString kAttribute = QStringLiteral("Attribute");

// The style bits of a font; the other bits of the style's byte select nothing.
constexpr int kBold = 1;
constexpr int kItalic = 2;
constexpr int kUnderline = 4;
constexpr int kStrikeOut = 8;
constexpr int kStyleBits = kBold | kItalic | kUnderline | kStrikeOut;
constexpr int kStyleByte = 0xFF;

// A font keeps at most this many bytes of its face name.
constexpr std::size_t kFaceNameBytes = 31;

// Qt keeps a font's ascent and height in whole pixels that wrap from 16383 to
// -16384. At 8191 pixels even a face whose ascent is two ems stays below that.
constexpr int kLargestFontPixels = 8191;

// The longest start of `face` within kFaceNameBytes of code page 932 that
// splits no character.
QString keptFaceName(const QString& face) {
    const std::string bytes = utf8ToCp932(face.toStdString()).bytes;
    return QString::fromStdString(cp932ToUtf8(leadingCharacters(bytes, kFaceNameBytes)));
}

void setFontStyle(QFont& font, int style) {
    font.setBold((style & kBold) != 0);
    font.setItalic((style & kItalic) != 0);
    font.setUnderline((style & kUnderline) != 0);
    font.setStrikeOut((style & kStrikeOut) != 0);
}

int fontStyleOf(const QFont& font) {
    return (font.bold() ? kBold : 0) | (font.italic() ? kItalic : 0) |
           (font.underline() ? kUnderline : 0) | (font.strikeOut() ? kStrikeOut : 0);
}

// "Encoding": 0 recognised, 1 Shift_JIS, 2 UTF-8, 3 UTF-16; any other value reads as 0.
InputEncoding encodingFromSetting(int value) {
    switch (value) {
        case 1:
            return InputEncoding::ShiftJis;
        case 2:
            return InputEncoding::Utf8;
        case 3:
            return InputEncoding::Utf16;
        default:
            return InputEncoding::Auto;
    }
}

int settingOfEncoding(InputEncoding encoding) {
    switch (encoding) {
        case InputEncoding::ShiftJis:
            return 1;
        case InputEncoding::Utf8:
            return 2;
        case InputEncoding::Utf16:
            return 3;
        case InputEncoding::Auto:
            break;
    }
    return 0;
}

}  // namespace

void TF_Main::readSettings() {
    const IniFile ini(settingsPath());

    const int top = ini.readInteger(kForm, QStringLiteral("Top"), 100);
    const int left = ini.readInteger(kForm, QStringLiteral("Left"), 100);
    const int width = ini.readInteger(kForm, QStringLiteral("Width"), 650);
    const int height = ini.readInteger(kForm, QStringLiteral("Height"), 450);
    const bool maximised = ini.readBool(kForm, QStringLiteral("InitMax"), false);
    m_placement = new WindowPlacement(this);
    // The least size as the window will lay itself out, styles applied.
    ensurePolished();
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize());
    m_placement->place(
        limitedOuterBounds(left, top, width, height, minimum, availableAreaNear({left, top})),
        maximised);

    QFont font = Memo1->font();
    const QString face = ini.readString(kAttribute, QStringLiteral("FontName"), kGothicFace);
    if (!face.isEmpty()) {
        font.setFamily(keptFaceName(face));
    }
    const int size = ini.readInteger(kAttribute, QStringLiteral("FontSize"), 9);
    // Qt has no font of a size below one point: such a size keeps the designed
    // one. A size beyond what Qt measures right becomes the largest it does.
    if (size > 0) {
        const int largest = kLargestFontPixels * 72 / std::max(Memo1->logicalDpiY(), 72);
        font.setPointSize(std::min(size, largest));
    }
    const int style = ini.readInteger(kAttribute, QStringLiteral("FontStyle"), 0) & kStyleByte;
    setFontStyle(font, style);
    m_fontStyleSpareBits = style & ~kStyleBits;
    Memo1->setFont(font);

    // Only 1 turns quotes on: any other value reads as 0.
    Quoted1->setChecked(ini.readInteger(kAttribute, QStringLiteral("QuotedCsv"), 0) == 1);
    selectInputFormat(ini.readBool(kAttribute, QStringLiteral("DataForm"), true));

    // Any line type is kept as read; one outside 1 to 4 makes conversions draw nothing.
    Conversion.LineType = ini.readInteger(kAttribute, QStringLiteral("LineType"), 1);
    StatusBar1->setPanelText(1, lineTypePanelText(Conversion.LineType));

    selectInputEncoding(
        encodingFromSetting(ini.readInteger(kAttribute, QStringLiteral("Encoding"), 0)));
    // "AutoFormat": 1 on, other numbers off. On when missing, as on a first
    // start: a plainly TAB-separated text read as CSV merges its cells.
    AutoFormat1->setChecked(ini.readInteger(kAttribute, QStringLiteral("AutoFormat"), 1) == 1);
    // "WordWrap": 0 off; anything else reads as on.
    selectWordWrap(ini.readInteger(kAttribute, QStringLiteral("WordWrap"), 1) != 0);
    // Only 1 leaves out the rules between the records: any other value reads as 0.
    HeaderRuleOnly1->setChecked(ini.readInteger(kAttribute, QStringLiteral("HeaderRuleOnly"), 0) ==
                                1);
    // "MaxColumnWidth": 2 to 256 bytes; 0, and any value outside, no limit.
    const int maxWidth = ini.readInteger(kAttribute, QStringLiteral("MaxColumnWidth"), 0);
    selectMaxColumnWidth(maxWidth >= 2 && maxWidth <= ColumnWidthDialog::kLargest ? maxWidth : 0);
    // "JapaneseNumbers": 1 on, other numbers off; on when missing, as on a
    // first start: ¥1,200, 10% and dates are numbers to anyone who reads them.
    JapaneseNumbers1->setChecked(
        ini.readInteger(kAttribute, QStringLiteral("JapaneseNumbers"), 1) == 1);

    // "MailWidth": 0 to 999 half-width columns, 0 for no check; any other
    // value reads as the usual 76. "FitToMail": 1 on, other numbers off.
    const int mailWidth = ini.readInteger(kAttribute, QStringLiteral("MailWidth"), kUsualMailWidth);
    selectMailWidth(mailWidth >= 0 && mailWidth <= MailWidthDialog::kLargest ? mailWidth
                                                                             : kUsualMailWidth);
    FitToMail1->setChecked(ini.readInteger(kAttribute, QStringLiteral("FitToMail"), 0) == 1);
    // "MailSafe": 1 on, other numbers off.
    MailSafe1->setChecked(ini.readInteger(kAttribute, QStringLiteral("MailSafe"), 0) == 1);

    // A FIFO, a device or a huge file is no settings file: the window starts
    // with the defaults and says so once it runs, and the file is left alone.
    m_settingsRefusal = ini.refusal();
    if (!m_settingsRefusal.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                MessageBox::show(
                    this, QStringLiteral("設定ファイル %1 を読み込みませんでした。\n%2\n"
                                         "既定の設定で始めます。終了時にも書き込みません。")
                              .arg(QDir::toNativeSeparators(settingsPath()), m_settingsRefusal));
            },
            Qt::QueuedConnection);
    }
}

void TF_Main::FormDestroy() {
    if (!m_settingsRefusal.isEmpty()) {
        return;
    }
    try {
        // The user's own settings folder may not exist before the first end.
        makeSettingsFolder(settingsPath());
        IniFile ini(settingsPath());

        const QRect bounds = m_placement->outerBounds();
        ini.writeInteger(kForm, QStringLiteral("Top"), bounds.top());
        ini.writeInteger(kForm, QStringLiteral("Left"), bounds.left());
        ini.writeInteger(kForm, QStringLiteral("Width"), bounds.width());
        ini.writeInteger(kForm, QStringLiteral("Height"), bounds.height());
        ini.writeBool(kForm, QStringLiteral("InitMax"), isMaximized());

        const QFont font = Memo1->font();
        ini.writeString(kAttribute, QStringLiteral("FontName"), font.family());
        ini.writeInteger(kAttribute, QStringLiteral("FontSize"), font.pointSize());
        ini.writeInteger(kAttribute, QStringLiteral("FontStyle"),
                         fontStyleOf(font) | m_fontStyleSpareBits);
        ini.writeBool(kAttribute, QStringLiteral("DataForm"), CSV1->isChecked());
        ini.writeInteger(kAttribute, QStringLiteral("LineType"), Conversion.LineType);
        ini.writeInteger(kAttribute, QStringLiteral("Encoding"),
                         settingOfEncoding(inputEncoding()));
        ini.writeBool(kAttribute, QStringLiteral("QuotedCsv"), Quoted1->isChecked());
        ini.writeBool(kAttribute, QStringLiteral("AutoFormat"), AutoFormat1->isChecked());
        ini.writeBool(kAttribute, QStringLiteral("WordWrap"), WordWrap1->isChecked());
        ini.writeBool(kAttribute, QStringLiteral("HeaderRuleOnly"), HeaderRuleOnly1->isChecked());
        ini.writeInteger(kAttribute, QStringLiteral("MaxColumnWidth"), tableForm().maxColumnWidth);
        ini.writeBool(kAttribute, QStringLiteral("JapaneseNumbers"), JapaneseNumbers1->isChecked());
        ini.writeInteger(kAttribute, QStringLiteral("MailWidth"), m_mailWidth);
        ini.writeBool(kAttribute, QStringLiteral("FitToMail"), FitToMail1->isChecked());
        ini.writeBool(kAttribute, QStringLiteral("MailSafe"), MailSafe1->isChecked());
        // All keys at once, so that another copy of the program ending at the
        // same time never mixes its keys with these.
        ini.save();
    } catch (const std::exception& error) {
        // The window is going away and the program ends all the same: the error
        // box reports the error here, since a destructor cannot pass it on.
        // Asked to end by a signal, the program waits for no one to read a box.
        if (m_endingWithoutQuestion) {
            std::fprintf(stderr, "ruleweave: %s\n", error.what());
        } else {
            MessageBox::showError(nullptr, QString::fromUtf8(error.what()));
        }
    }
}

}  // namespace ruleweave
