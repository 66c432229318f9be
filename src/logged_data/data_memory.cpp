/*
 * Deletes logged tags from the instrument and re-formats its data memory, each as a long operation
 * that is refused while another one holds the link. A single delete first makes the chosen tag
 * current through selectTag, then sends the delete, and relies only on a fresh tag listing
 * (stillListed) to say whether the tag went. A delete of all repeats that for every listed entry.
 * The re-format arms InstrumentProgress before its command is sent, then waits for the
 * instrument's report, a single-shot time limit or a connection reset, whichever comes first; the
 * limit and the reset end the wait through abandonReformat. Each result reaches the operator as
 * one message, which is skipped while the link is closing.
 */
#include "logged_data/data_memory.h"

#include "link/commands.h"
#include "logged_data/data_text_page.h"
#include "widgets/busy_scope.h"

namespace nesmo {

namespace {

// These messages are shared by the single-tag and the delete-all paths; kNoneDeletedAll also
// answers an empty tag list.
const QString kNoneSelected = QStringLiteral("No tag files were selected for deletion");
const QString kNoneDeleted = QStringLiteral("No tag files were deleted");
const QString kNoneDeletedAll = QStringLiteral("No tag files have been deleted");
const QString kAllDeleted = QStringLiteral("ALL tag files have been deteted");
const QString kRunMode = QStringLiteral("Cannot delete data in RUN mode");
const QString kNotInStandby =
    QStringLiteral("Instrument should be in standby for memory reset.\rMemory was not erased.");
const QString kNotErased = QStringLiteral("Data was not erased.");
const QString kDeleting = QStringLiteral("deleting tags");

// The tag number an entry of the tag list starts with ("  5    123" is tag 5).
int entryTag(const QString& entry)
{
    bool ok = false;
    // Only the first two characters hold the number, padded by "%2i": " 5" gives 5 and "12" gives
    // 12. Text that is no number gives -1, which matches no listed tag and no CurrentTag.
    const int number = entry.left(2).trimmed().toInt(&ok);
    return ok ? number : -1;
}

// These are the same two characters, trimmed, as shown in messages: " 5" reads "5".
QString tagName(const QString& entry)
{
    return entry.left(2).trimmed();
}

}  // namespace

// The object keeps references to the shared state, link, dialogs, page and progress, so these must
// outlive it. The hooks are optional, and each one is checked before it is called.
DataMemory::DataMemory(AppState& state, Link& link, Dialogs& dialogs, DataTextPage& page,
                       InstrumentProgress& progress, DataMemoryHooks hooks, QObject* parent)
    : QObject(parent),
      state_(state),
      link_(link),
      dialogs_(dialogs),
      page_(page),
      progress_(progress),
      hooks_(std::move(hooks))
{
    // The limit runs once per re-format. It starts only after the command was written, and
    // abandonReformat stops it.
    reformatLimit_.setSingleShot(true);
    reformatLimit_.setInterval(kReformatLimitMs);
    connect(&reformatLimit_, &QTimer::timeout, this, [this] {
        // The interval is shown in whole seconds by integer division, so an interval of 90,500 ms
        // would read as 90.
        abandonReformat(
            QStringLiteral("The instrument has not reported the end of the re-format within %1 "
                           "seconds; the program no longer waits for it.")
                .arg(reformatLimit_.interval() / 1000));
    });
    // A new connection may lead to another instrument, or to this one switched
    // off and on: the old one's report will not come over it.
    connect(&link_, &Link::connectionReset, this, [this] {
        abandonReformat(
            QStringLiteral("The connection to the instrument was made anew during the "
                           "re-format; the program no longer waits for its report."));
    });
}

QString DataMemory::unanswered() const
{
    // NotSent with the link shut means the command never left, so the message names the missing
    // connection rather than a silent instrument. Every other failure reads as no answer.
    if (link_.lastOutcome() == Link::Outcome::NotSent && !link_.linkOpen())
        return QStringLiteral("The instrument is not connected.");
    return QStringLiteral("The instrument did not answer.");
}

QString DataMemory::selectTag(const QString& entry)
{
    // CurrentTag is cleared first, so only a value set while this command runs can match. A tag
    // left from an earlier selection would otherwise pass the check below.
    state_.CurrentTag = -1;
    if (!link_.SendCommand(QString::asprintf(cmd::kTagFmt, qPrintable(entry)).toLatin1()))
        return unanswered();
    const int wanted = entryTag(entry);
    // An empty result means the tag is confirmed as current; any other result is the reason
    // nothing may be deleted.
    if (wanted < 0 || state_.CurrentTag != wanted)
        return QStringLiteral("The instrument did not confirm tag %1 as its current tag.")
            .arg(tagName(entry));
    return {};
}

QList<int> DataMemory::stillListed(const QStringList& entries, QString& error)
{
    // The error is set only when the listing goes unanswered and the link is not closing. Callers
    // treat an empty error as a listing that arrived.
    error.clear();
    if (!link_.SendCommand(QByteArray(cmd::kTags))) {
        error = link_.closing() ? QString() : unanswered();
        return {};
    }
    QList<int> listed;
    for (const ReportedTag& tag : link_.model().tags())
        listed << tag.number;
    QList<int> still;
    for (const QString& entry : entries)
        if (const int tag = entryTag(entry); tag >= 0 && listed.contains(tag)) still << tag;
    return still;
}

void DataMemory::finish()
{
    // Goes back to the graph page only when the state asks for it and the hook is set.
    if (state_.ReturnToGraph && hooks_.showGraphPage) hooks_.showGraphPage();
}

void DataMemory::TagDeleteButtonClick()
{
    // The check box picks the delete of all. It is cleared afterwards, so the next click deletes a
    // single tag unless it is ticked again.
    if (page_.CheckBoxAllData()->isChecked())
        FileDeleteAllExecute();
    else
        FileDeleteTagExecute();
    page_.CheckBoxAllData()->setChecked(false);
}

void DataMemory::FileDeleteTagExecute()
{
    // While this operation is held, other long operations are refused in the same way this one is
    // when taken() is false.
    const LongOperation operation(link_.operations(), kDeleting);
    if (!operation.taken()) {
        dialogs_.message(operation.refusal());
        return;
    }
    QString result;
    {
        BusyScope busy;
        page_.TagSelectPanel()->hide();
        const QListWidgetItem* selected = page_.TagListBox()->currentItem();
        // No current item, or one that is current but not selected, counts as nothing chosen.
        if (!selected || !selected->isSelected()) {
            result = kNoneSelected;
        } else {
            // The entry as it is now: the listing after the delete rebuilds the list.
            const QString entry = selected->text();
            page_.RichEdit1()->clear();
            if (const QString notCurrent = selectTag(entry); !notCurrent.isEmpty()) {
                // "v 147" erases the current tag, whichever it is: without the
                // instrument's word that the chosen tag is current, nothing is deleted.
                result = notCurrent + u'\r' + kNoneDeleted;
            } else {
                // The busy scope ends before the question, so the operator answers it outside the
                // busy state; the delete below opens a new one.
                busy.end();
                // Without the hook, the question shows no number.
                const QString number = hooks_.tagNumberText ? hooks_.tagNumberText() : QString();
                if (dialogs_.askYesNo(QStringLiteral("WARNING! \n Are you sure you want to delete "
                                                     "Tag file %1 from the instrument?")
                                          .arg(number),
                                      QStringLiteral("NESMO-7"), Dialogs::Icon::Error)) {
                    const BusyScope deleting;
                    result = deleteTag(entry);
                } else {
                    result = kNoneDeleted;
                }
            }
        }
    }
    // While the link is closing no message is shown, but finish() still runs.
    if (!link_.closing()) dialogs_.message(result);
    finish();
}

QString DataMemory::deleteTag(const QString& entry)
{
    // The delete's reply and the listing that follows decide the result together; the terminal is
    // hidden either way.
    const int deleted = link_.SendCommand(QByteArray(cmd::kDeleteCurrentTag));
    page_.setTerminalShown(false);
    const QString tag = tagName(entry);
    // Only a command that never went out ends here. A delete that was sent but went unanswered
    // still gets a listing, since the tag may have gone anyway.
    if (!deleted && link_.lastOutcome() == Link::Outcome::NotSent)
        return unanswered() + u'\r' + kNoneDeleted;
    // Only the instrument's own list tells whether the tag has gone: it keeps
    // the tag it is logging into, and a delete may go unanswered.
    QString error;
    const QList<int> still = stillListed({entry}, error);
    // The wording tells whether the delete or the listing went unanswered, and it asks the
    // operator to list the tags.
    if (!error.isEmpty())
        return (deleted ? QStringLiteral("The instrument did not list its tags after the delete.")
                        : QStringLiteral("The instrument did not answer the delete command.")) +
               QStringLiteral("\rList the tags to see whether tag %1 was deleted.").arg(tag);
    // "still" can hold only this one tag, since only this entry was checked.
    if (!still.isEmpty())
        return QStringLiteral(
                   "Tag %1 is still in the Nesmo-7.\rThe instrument keeps the tag it is "
                   "logging into.")
            .arg(tag);
    return QStringLiteral("Tag %1 has been deleted").arg(entry.left(2));
}

void DataMemory::FileDeleteAllExecute()
{
    const LongOperation operation(link_.operations(), kDeleting);
    if (!operation.taken()) {
        dialogs_.message(operation.refusal());
        return;
    }
    // The run-mode command is sent twice. The delete goes on when either one was answered, and the
    // state is checked only after both.
    const int first = link_.SendCommand(QByteArray(cmd::kRunMode));
    const int second = link_.SendCommand(QByteArray(cmd::kRunMode));
    // A closing link ends the operation with no message.
    if (link_.closing()) return;
    // A running instrument or a firmware upgrade blocks the delete whether or not the commands
    // were answered.
    if (state_.InstrumentRunning || state_.FirmwareUpgradeActive) {
        dialogs_.message(kRunMode);
        return;
    }
    if (!first && !second) {
        // The run mode is unknown: an instrument that logs would lose its tag.
        dialogs_.message(unanswered() + u'\r' + kNoneDeletedAll);
        return;
    }

    page_.TagSelectPanel()->hide();
    // When this is called from TagDeleteButtonClick, the box is cleared again after this returns.
    page_.CheckBoxAllData()->setChecked(true);
    // The entries as they are when the operator agrees to delete them.
    QStringList entries;
    for (int i = 0; i < page_.TagListBox()->count(); ++i)
        entries << page_.TagListBox()->item(i)->text();
    QString result;
    if (!dialogs_.askYesNo(QStringLiteral("WARNING! \nAre you sure you want to delete ALL Tag "
                                          "files from the instrument?"),
                           QStringLiteral("NESMO-7"), Dialogs::Icon::Error)) {
        result = kNoneDeletedAll;
    } else {
        const BusyScope busy;
        result = deleteAll(entries);
    }
    // The terminal is hidden whether the operator agreed or not.
    page_.setTerminalShown(false);
    if (!link_.closing()) dialogs_.message(result);
    finish();
}

QString DataMemory::deleteAll(const QStringList& entries)
{
    if (entries.isEmpty()) return kNoneDeletedAll;  // nothing listed, nothing deleted
    // "tried" ends as the index of the entry where the deleting stopped, or as entries.size() when
    // nothing stopped. So the delete of every entry before it was answered.
    qsizetype tried = 0;
    QString stopped;
    for (; tried < entries.size(); ++tried) {
        stopped = selectTag(entries[tried]);
        // The delete is sent only for a tag the instrument confirmed as current. A failed select
        // or an unanswered delete stops the loop and leaves the later tags alone.
        if (stopped.isEmpty() && !link_.SendCommand(QByteArray(cmd::kDeleteCurrentTag)))
            stopped = unanswered();
        if (!stopped.isEmpty()) break;
    }
    // A closing link returns an empty result, and the caller shows no message then.
    if (link_.closing()) return {};
    // Only these entries are checked against the listing. The entry that stopped the loop is not
    // counted, even when its delete went out unanswered.
    const QStringList sent = entries.mid(0, tried);
    const auto counted = [&](qsizetype deleted) {
        return QStringLiteral("%1 of %2 tag files have been deleted")
            .arg(deleted)
            .arg(entries.size());
    };
    QString error;
    // With nothing sent, no listing is asked for, so a stop at the first tag reports "0 of N".
    const QList<int> still = sent.isEmpty() ? QList<int>() : stillListed(sent, error);
    if (!error.isEmpty()) {
        const QString unknown = QStringLiteral(
            "The instrument did not list its tags afterwards: list them to see which were "
            "deleted.");
        // entries[tried] is read only when stopped is set. That means the loop broke before the
        // end, so the index is in range.
        return stopped.isEmpty() ? unknown
                                 : stopped +
                                       QStringLiteral("\rThe deleting stopped at tag %1. ")
                                           .arg(tagName(entries[tried])) +
                                       unknown;
    }
    // Example: four entries all sent, with tag 3 still listed, give 4 - 1 = 3. The message reads
    // "3 of 4 tag files have been deleted." followed by "Tag 3 is still in the Nesmo-7."
    const qsizetype deleted = sent.size() - still.size();
    QString text;
    if (!stopped.isEmpty()) {
        text = stopped + u'\r' + counted(deleted) +
               QStringLiteral("; the deleting stopped at tag %1.").arg(tagName(entries[tried]));
    } else if (still.isEmpty()) {
        // Every sent entry is gone and nothing stopped, so the short message stands alone.
        return kAllDeleted;
    } else {
        text = counted(deleted) + u'.';
    }
    if (!still.isEmpty()) {
        QStringList numbers;
        for (const int tag : still)
            numbers << QString::number(tag);
        text += (still.size() == 1 ? QStringLiteral("\rTag %1 is still in the Nesmo-7.")
                                   : QStringLiteral("\rTags %1 are still in the Nesmo-7."))
                    .arg(numbers.join(QStringLiteral(", ")));
    }
    return text;
}

void DataMemory::Clearallloggeddata1Click()
{
    const LongOperation operation(link_.operations(),
                                  QStringLiteral("re-formatting the data memory"));
    if (!operation.taken()) {
        dialogs_.message(operation.refusal());
        return;
    }
    // One run-mode command is sent here. Its answer is checked after the state, so an instrument
    // known to be running gets its own message.
    const int answered = link_.SendCommand(QByteArray(cmd::kRunMode));
    if (link_.closing()) return;
    if (state_.InstrumentRunning || state_.FirmwareUpgradeActive) {
        dialogs_.message(kNotInStandby);
        return;
    }
    if (!answered) {
        dialogs_.message(unanswered() + u'\r' + kNotErased);
        return;
    }
    if (!dialogs_.askOkCancel(QStringLiteral("Re-formatting data memory will take 100 seconds.\r"
                                             "All Nesmo-7 Logged data and Site List data will "
                                             "be erased."),
                              QStringLiteral("Nesmo-7 Re-format data memory"),
                              Dialogs::Icon::Information)) {
        dialogs_.message(kNotErased);
        return;
    }
    // The wait is armed before sending, so a refusal handled while SendCommand is still running
    // can end it; the check below sees that.
    progress_.expectReformat();
    // The return value is not used here; only whether the command went out decides.
    link_.SendCommand(QByteArray(cmd::kReformat));
    if (link_.lastOutcome() == Link::Outcome::NotSent) {
        // Nothing went out: no report will ever end the bar.
        progress_.endReformat();
        if (!link_.closing()) dialogs_.message(unanswered() + u'\r' + kNotErased);
        return;
    }
    // A refusal in the reply itself has ended the wait already.
    if (!progress_.reformatExpected()) return;
    // Written: the instrument's report may still come, even after a time-out.
    if (hooks_.showMainPage) hooks_.showMainPage();
    progress_.startReformat();
    reformatLimit_.start();
}

void DataMemory::abandonReformat(const QString& why)
{
    // This guard makes the call harmless once the wait has ended, so the time limit and a
    // connection reset may each fire after the other, or after the report.
    if (!progress_.reformatExpected()) return;
    reformatLimit_.stop();
    progress_.endReformat();
    // While the link is closing, the wait ends without a message.
    if (link_.closing()) return;
    dialogs_.message(why +
                     QStringLiteral("\rWhether the data memory was erased is not known: list the "
                                    "tags (File > Get data from Nesmo-7) to see what it holds."));
}

}  // namespace nesmo
