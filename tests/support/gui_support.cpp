/*
 * Backs the window tests with the scripted print dialog and a check that each named control reads,
 * to assistive software, what it shows on screen. unreadableControls walks a widget tree, skips
 * unnamed and Qt-internal widgets, and compares each control's accessible name and description
 * with its visible label, button or group-box text. It returns one line per mismatch, so an empty
 * list is a pass.
 */
#include "support/gui_support.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>

namespace nesmo::test {

bool ScriptedDialogs::print(QPrinter& printer)
{
    ++printDialogs;
    // An empty printToPdf acts as a cancelled dialog; otherwise printing is sent to that PDF file.
    if (printToPdf.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printToPdf);
    return true;
}

namespace {

QString readName(QWidget* w)
{
    // A widget without an accessibility interface reads as an empty name.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The text a control shows of its own, as a person reads it; nothing for a
// control without one.
std::optional<QString> shownText(QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (!l->pixmap().isNull()) return std::nullopt;  // a picture
        text = l->text();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return std::nullopt;  // a picture-only button
        text = b->text();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty()) return std::nullopt;
        text = g->title();
    } else {
        return std::nullopt;
    }
    // "&Load" reads "Load", "&&" reads "&".
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

}  // namespace

QStringList unreadableControls(QWidget* root)
{
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the root itself, so it is added in front.
    widgets.prepend(root);
    for (QWidget* w : std::as_const(widgets)) {
        const QString object = w->objectName();
        if (object.isEmpty() || object.startsWith(QLatin1String("qt_"))) continue;
        const QString description = w->accessibleDescription();
        const QString name = readName(w);
        // A description equal to the object name is allowed.
        if (!description.isEmpty() && description != object)
            faults << QStringLiteral("%1: described as '%2'").arg(object, description);
        if (const std::optional<QString> text = shownText(w)) {
            if (name != *text)
                faults << QStringLiteral("%1: reads '%2' but shows '%3'").arg(object, name, *text);
        } else if (!description.isEmpty() && name.isEmpty()) {
            faults << QStringLiteral("%1: has no readable name").arg(object);
        }
    }
    return faults;
}

}  // namespace nesmo::test
