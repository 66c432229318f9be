/*
 * Carries out the Data pages' file and edit commands against the text page, the graph page and the
 * shared application state. Open, save as and CSV export each start with refusedWhileDownloading,
 * then ask Dialogs for a path and go through the file helpers. Only a successful open or save
 * stores the path in CurrentFileName and shows its bare name in the first status panel. An open
 * also marks the graph stale. Print and copy act on the editor or the chart, whichever page
 * activePage reports, while font and size change either the selection's format or the whole
 * editor's font.
 */
#include "logged_data/data_file_commands.h"

#include "widgets/file_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "core/save_file.h"
#include "files/csv_export.h"
#include "files/data_file.h"
#include "logged_data/data_graph_page.h"
#include "logged_data/data_text_page.h"

namespace nesmo {

// Only references are held: the state, dialogs and both pages must outlive this object.
DataFileCommands::DataFileCommands(AppState& state, Dialogs& dialogs, DataTextPage& text,
                                   DataGraphPage& graph, std::function<Page()> activePage,
                                   std::function<void()> showTextPage, QObject* parent)
    : QObject(parent),
      state_(state),
      dialogs_(dialogs),
      text_(text),
      graph_(graph),
      activePage_(std::move(activePage)),
      showTextPage_(std::move(showTextPage))
{
}

void DataFileCommands::showFileName(const QString& path)
{
    // Only the last part of the path is shown: "/logs/tag7.txt" shows as "tag7.txt".
    text_.setStatusPanel(0, QFileInfo(path).fileName());
}

bool DataFileCommands::refusedWhileDownloading()
{
    // The download would replace the page (and not its file name) when it ends:
    // an opened file would be shown under the dump, or a half-received text saved.
    if (!state_.Downloading) return false;
    // Callers return at once when this is true, so nothing is read, written or asked for.
    dialogs_.message(QStringLiteral(
        "A download from the instrument is still running. Wait until it has ended, then open "
        "or save a file."));
    return true;
}

void DataFileCommands::FileOpenExecute()
{
    if (refusedWhileDownloading()) return;
    // An empty path means the dialog was cancelled.
    const QString path = dialogs_.openFileName(textFileOpenSetup());
    if (!path.isEmpty()) openFile(path);
}

void DataFileCommands::openFile(const QString& path)
{
    // Checked again because openFile is also called directly with a path from the command line,
    // not only through FileOpenExecute.
    if (refusedWhileDownloading()) return;
    // A file that cannot be read changes nothing: text, name and status stay.
    const DataFileRead file = readDataFile(path, DataTextPage::kTextLimit);
    if (!file.error.isEmpty()) {
        dialogs_.message(file.error);
        return;
    }
    // The text page is brought forward before its text is replaced.
    showTextPage_();
    text_.setTextBytes(file.bytes);
    state_.CurrentFileName = path;
    showFileName(path);
    // The graph still holds the previous text's records, so it is marked out of date.
    graph_.markStale();
}

void DataFileCommands::FileSaveAsExecute()
{
    if (refusedWhileDownloading()) return;
    // A name without a folder (a capture's or "Untitled.csv") opens in the working folder.
    const QString path =
        dialogs_.saveFileName(textFileSaveSetup(state_.CurrentFileName, state_.CurrentFileName));
    // Cancelled: the current name and text stay as they are.
    if (path.isEmpty()) return;
    const QString error = writeDataFile(path, dataFileBytes(text_.pageText()));
    if (!error.isEmpty()) {
        dialogs_.message(QStringLiteral("The file %1 could not be saved:\n%2\n"
                                        "Nothing was written; a file of that name is unchanged.")
                             .arg(path, error));
        return;
    }
    // Name and status change only after the write succeeded.
    state_.CurrentFileName = path;
    showFileName(path);
}

void DataFileCommands::FileExportCsvExecute()
{
    if (refusedWhileDownloading()) return;
    // The page text is turned into Latin-1 bytes before it is parsed as a tag.
    const CsvExport csv = exportCsv(text_.pageText().toLatin1());
    if (!csv.error.isEmpty()) {
        dialogs_.message(
            QStringLiteral("The text cannot be exported as CSV: it is no readable tag.\n%1")
                .arg(csv.error));
        return;
    }
    const QFileInfo current(state_.CurrentFileName);
    FileDialogSetup setup;
    setup.title = QStringLiteral("Export as CSV");
    // "/logs/tag7.txt" gives folder "/logs" and name "tag7.csv"; a relative or empty name gives no
    // folder; an empty base name gives "Untitled.csv".
    setup.directory =
        current.fileName().isEmpty() || !current.isAbsolute() ? QString() : current.absolutePath();
    setup.fileName = current.completeBaseName().isEmpty()
                         ? QStringLiteral("Untitled.csv")
                         : current.completeBaseName() + QStringLiteral(".csv");
    setup.filters = {QStringLiteral("CSV file (*.csv)"), QStringLiteral("All files (*)")};
    setup.defaultSuffix = QStringLiteral("csv");
    const QString path = dialogs_.saveFileName(setup);
    if (path.isEmpty()) return;
    const QString headerPath = csvHeaderFileName(path);
    // The records are written first and the header file only if that worked. When the records
    // fail, the message names the records path; when they succeed, any later error can only come
    // from the header file, so that path is named.
    QString error = saveWholeFile(path, csv.records);
    const QString failed = error.isEmpty() ? headerPath : path;
    if (error.isEmpty()) error = saveWholeFile(headerPath, csv.header);
    if (!error.isEmpty())
        dialogs_.message(
            QStringLiteral("The file %1 could not be written:\n%2").arg(failed, error));
}

void DataFileCommands::FilePrintExecute()
{
    // Pages other than the two Data pages do nothing.
    switch (activePage_()) {
        case Page::DataText:
            printer_.setDocName(state_.CurrentFileName);
            // Nothing is printed when the print dialog is cancelled.
            if (dialogs_.print(printer_)) text_.RichEdit1()->print(&printer_);
            break;
        case Page::DataGraph:
            if (dialogs_.print(printer_)) graph_.printChart(printer_);
            break;
        default: break;
    }
}

void DataFileCommands::EditCopyExecute()
{
    switch (activePage_()) {
        case Page::DataText: {
            QPlainTextEdit* edit = text_.RichEdit1();
            if (edit->textCursor().hasSelection()) {
                edit->copy();
            } else {
                // The whole text, leaving nothing selected.
                QTextCursor cursor = edit->textCursor();
                const int position = cursor.position();
                edit->selectAll();
                edit->copy();
                // Putting the cursor back at its old position drops the selection that selectAll
                // made.
                cursor.setPosition(position);
                edit->setTextCursor(cursor);
            }
            break;
        }
        // The graph goes to the clipboard as a picture.
        case Page::DataGraph: QApplication::clipboard()->setPixmap(graph_.chartPicture()); break;
        default: break;
    }
}

void DataFileCommands::EditSelectAllExecute()
{
    // Only the text page has a text to select.
    if (activePage_() != Page::DataText) return;
    text_.RichEdit1()->setFocus();
    text_.RichEdit1()->selectAll();
}

void DataFileCommands::TextFontExecute()
{
    QPlainTextEdit* edit = text_.RichEdit1();
    QTextCursor cursor = edit->textCursor();
    if (cursor.hasSelection()) {
        // The dialog starts from the selection's own font, and merging leaves the rest of its
        // format as it is.
        const std::optional<QFont> font = dialogs_.chooseFont(cursor.charFormat().font());
        if (!font) return;
        QTextCharFormat format;
        format.setFont(*font);
        cursor.mergeCharFormat(format);
    } else {
        // The whole text: the page's font, which printing uses as well.
        const std::optional<QFont> font = dialogs_.chooseFont(edit->font());
        if (font) edit->setFont(*font);
    }
}

void DataFileCommands::TextSizeExecute()
{
    QPlainTextEdit* edit = text_.RichEdit1();
    QTextCursor cursor = edit->textCursor();
    if (cursor.hasSelection()) {
        QFont font = cursor.charFormat().font();
        // A selection without its own point size (zero or less) grows from the editor's font: on a
        // 10 pt editor it becomes 11 pt.
        if (font.pointSizeF() <= 0) font = edit->font();
        QTextCharFormat format;
        format.setFontPointSize(font.pointSizeF() + 1);
        cursor.mergeCharFormat(format);
    } else {
        QFont font = edit->font();
        font.setPointSizeF(font.pointSizeF() + 1);
        edit->setFont(font);
    }
}

}  // namespace nesmo
