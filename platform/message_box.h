#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ruleweave {

// The modal message box. Tests install a responder and no window opens.
class MessageBox {
public:
    // YesNo: はい and いいえ, いいえ the default and Escape's answer.
    // SaveDiscardCancel: 保存(&S), 保存しない(&N) and キャンセル, the last the
    // default and the answer of Escape.
    enum class Buttons { Ok, OkCancel, YesNo, SaveDiscardCancel };
    enum class Icon { None, Warning, Error };
    enum class Result { Ok, Cancel, Yes, No, Save, Discard };

    struct Request {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon;
    };
    using Responder = std::function<Result(const Request&)>;

    // Shows the box modally, titled with the application's name.
    static Result show(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
                       Icon icon = Icon::None);
    // The platform's error box: the error's message under the application's name.
    static void showError(QWidget* parent, const QString& message);

    // Answers every following box through `responder` instead of a window;
    // an empty responder restores the real boxes.
    static void setResponder(Responder responder);

private:
    static Responder& responder();
};

}  // namespace ruleweave
