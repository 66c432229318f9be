#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace nesmo {

// How the link and the reply interpreter reach the windows with what is not the
// instrument's state (that is the model's): a dump as it arrives, its progress,
// the end of a re-format and messages. Nothing behind this interface may run a
// nested event loop: messages are queued and shown after the handler that
// raised them has returned.
class InstrumentView {
public:
    virtual ~InstrumentView() = default;

    // Data text page
    virtual void clearDataText() = 0;     // empty RichEdit1
    virtual void showDataTextPage() = 0;  // ViewTextExecute
    // End of a download: the captured text replaces the page's text (Latin-1 bytes).
    virtual void setDataText(const QByteArray& text) = 0;
    virtual void setDataStatus(int panel, const QString& text) = 0;  // StatusBar1
    // The records a running download has still to send, in the status bar; set
    // for every record, so a view without a status bar leaves it undone.
    virtual void setRecordsLeft(int records) { setDataStatus(1, QString::number(records)); }
    virtual void startDownloadProgress(int maximum) = 0;  // ProgressBar1: max, pos 0, shown
    // After each captured line, which is given (with its line feed).
    virtual void stepDownloadProgress(QByteArrayView line) = 0;
    virtual void hideDownloadProgress() = 0;

    // End of the data-memory re-format reported by the instrument: stop the
    // busy animation, hide ProgressBar2 and set its position to 100.
    virtual void endReformatAnimation() = 0;
    // The instrument refused the re-format (V 160 OFF).
    virtual void reformatRefused() {}

    // A plain message box, shown once the current handler has returned.
    virtual void postMessage(const QString& text) = 0;
};

}  // namespace nesmo
