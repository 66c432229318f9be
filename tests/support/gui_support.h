#pragma once

// Test support for the windows: scripted dialogs and what a screen reader hears.

#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/dialogs.h"
#include "support/test_support.h"

namespace nesmo::test {

// Records every message and answers dialogs from a script.
class ScriptedDialogs : public Dialogs {
public:
    void message(const QString& text) override
    {
        messages << text;
        if (onMessage) onMessage(text);
    }
    void error(const QString& text) override { errors << text; }
    bool askYesNo(const QString& text, const QString& caption, Icon icon) override
    {
        return answer(text, caption, icon, yesNoAnswer);
    }
    bool askOkCancel(const QString& text, const QString& caption, Icon icon) override
    {
        return answer(text, caption, icon, okCancelAnswer);
    }
    std::optional<int> choosePort(const QStringList& entries) override
    {
        portDialogs << entries;
        if (!portChoice) return std::nullopt;
        return portChoice(entries);
    }
    QString openFileName(const FileDialogSetup& setup) override
    {
        openDialogs << setup;
        return openAnswer;
    }
    QString saveFileName(const FileDialogSetup& setup) override
    {
        saveDialogs << setup;
        proposedNames << setup.fileName;
        return saveAnswer;
    }
    // Confirms the print dialog with the printer writing a PDF file, when a path is set.
    bool print(QPrinter& printer) override;
    std::optional<QFont> chooseFont(const QFont& initial) override
    {
        fontDialogs << initial;
        return fontAnswer;
    }

    struct Question {
        QString text;
        QString caption;
        Icon icon;
    };

    QStringList messages;
    QStringList errors;
    QStringList questions;
    QList<Question> asked;  // every question with its caption and icon
    // Answers the next questions in order (true: Yes or OK); once used up, the
    // questions get yesNoAnswer or okCancelAnswer.
    QList<bool> answers;
    // Runs after a message is recorded (a test may throw from it).
    std::function<void(const QString&)> onMessage;
    QList<QStringList> portDialogs;
    QStringList proposedNames;
    bool yesNoAnswer = true;
    bool okCancelAnswer = true;
    std::function<std::optional<int>(const QStringList&)> portChoice;
    QString openAnswer;
    QString saveAnswer;
    QList<FileDialogSetup> openDialogs;
    QList<FileDialogSetup> saveDialogs;
    QString printToPdf;  // empty: the print dialog is cancelled
    int printDialogs = 0;
    QList<QFont> fontDialogs;
    std::optional<QFont> fontAnswer;

private:
    bool answer(const QString& text, const QString& caption, Icon icon, bool otherwise)
    {
        questions << text;
        asked << Question{text, caption, icon};
        return answers.isEmpty() ? otherwise : answers.takeFirst();
    }
};

// Checks what assistive tools hear for every named control below root (root
// included): a control that shows a text of its own (button, check box, label,
// group box) is read by exactly that text, without accelerator marks; a control
// the program names without a text of its own is read by a name that is not
// empty; every control named after the program's own names carries that name as
// its description. Returns one line per control that breaks the rule.
QStringList unreadableControls(QWidget* root);

}  // namespace nesmo::test
